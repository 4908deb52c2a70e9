#include "platform/sprite/SKCropNode.h"
