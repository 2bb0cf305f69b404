#pragma once
#include "d/user.h"
