#include "DstCorrection.h"
