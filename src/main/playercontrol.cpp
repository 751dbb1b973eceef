#include "main/playercontrol.h"
