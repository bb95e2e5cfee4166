#include "Common/VgError.h"
