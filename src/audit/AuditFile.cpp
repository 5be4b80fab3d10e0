#include "AuditFile.h"
