#include "frameencoder.h"
