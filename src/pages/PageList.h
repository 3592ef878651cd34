#pragma once

#include "controller/untController.h"

#include <QList>

// Every page class of the wizard in its registration order: the order decides the first page
// and which page a class look-up finds first.
QList<TParamPageClass> WizardPageClasses();
