#include "UsersLog.h"
