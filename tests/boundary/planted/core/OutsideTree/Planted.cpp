// Planted for the boundary check: it must refuse this.
#include <cstdint>
#include "../../../../app/MainWindowFixture.h"
