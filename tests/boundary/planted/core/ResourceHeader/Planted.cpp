// Planted for the boundary check: it must refuse this.
#include <cstdint>
#include "res/ResourceIds.h"
