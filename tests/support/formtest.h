#pragma once

#include "formsteps.h"

#include <QObject>

#include <memory>

namespace glossmere {

// What the test programs of the main window share: FormSteps made anew for
// each test function, in m_form. A program's test class derives from it and
// declares its test functions as private slots, as QtTest has them.
class FormTest : public QObject
{
    Q_OBJECT

protected:
    std::unique_ptr<FormSteps> m_form;

private slots:
    void initTestCase();
    void init();
    void cleanup();
};

} // namespace glossmere
