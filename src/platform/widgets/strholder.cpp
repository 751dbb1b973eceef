#include "platform/widgets/strholder.h"
