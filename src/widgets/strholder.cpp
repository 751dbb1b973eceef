#include "widgets/strholder.h"
