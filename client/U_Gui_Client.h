// The client window.
#pragma once
