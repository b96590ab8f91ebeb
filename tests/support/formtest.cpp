/*
 * Gives each test function a fresh FormSteps, with its own temporary folder, and destroys it
 * afterwards.
 */
#include "formtest.h"

#include <QTest>

namespace glossmere {

void FormTest::initTestCase()
{
    FormSteps::prepareApplication();
}

void FormTest::init()
{
    m_form = std::make_unique<FormSteps>();
    QVERIFY(m_form->folder().isValid());
}

void FormTest::cleanup()
{
    m_form.reset();
}

} // namespace glossmere
