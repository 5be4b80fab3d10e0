#include "LockInfoDecoding.h"
