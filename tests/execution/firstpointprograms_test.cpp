#include "programfixture.h"
