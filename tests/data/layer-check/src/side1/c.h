#pragma once
#include "side2/d.h"
