#include "EventDecoding.h"
