#include "side1/c.h"

// an empty line above keeps its number
#include "high/b.h"
