#include "platform/sprite/SKPhysicsContact.h"
