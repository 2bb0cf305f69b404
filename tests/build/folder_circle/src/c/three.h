#pragma once
#include "a/four.h"
