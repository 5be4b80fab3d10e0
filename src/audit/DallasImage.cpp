#include "DallasImage.h"
