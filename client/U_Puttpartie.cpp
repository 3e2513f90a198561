#include "U_Puttpartie.h"
