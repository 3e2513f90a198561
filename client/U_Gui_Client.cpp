#include "U_Gui_Client.h"
