#include "EventFilter.h"
