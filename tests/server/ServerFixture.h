// Kept only until test_transport.cpp includes the support layer directly.
#pragma once

#include "TestServer.h"
