// Planted for the boundary check: it must refuse this.
#include <QWidget>
#include <cstdint>
