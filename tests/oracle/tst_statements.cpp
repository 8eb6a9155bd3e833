#include "OracleFixture.h"
