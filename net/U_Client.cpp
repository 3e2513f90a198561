#include "U_Client.h"
