#pragma once
// The shared driver object and the checks of driver results.

#include "device/OrmelLib_TLB.h"

// The one driver object of the wizard; none until CreateDriver has succeeded.
extern TOrmel *Driver;

// Creates Driver when it does not exist yet; raises when no driver is installed.
void CreateDriver();
void FreeDriver();

// Nothing for 0; otherwise raises "Ошибка <code>, <description of Driver>".
void CheckDriverResult(int ACode);
