#include "output/number_format.h"

#include <gtest/gtest.h>
