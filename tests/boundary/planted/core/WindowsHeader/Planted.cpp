// Planted for the boundary check: it must refuse this.
#include <windows.h>
#include <cstdint>
