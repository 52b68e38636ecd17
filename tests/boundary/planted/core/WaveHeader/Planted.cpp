// Planted for the boundary check: it must refuse this.
#include <mmsystem.h>
#include <cstdint>
