#include "playback/playercontrol.h"
