// Planted for the boundary check: it must refuse this.
#include <QtWidgets/QSlider>
#include <cstdint>
