// Shared by the tests of the storage classes over controller A of the
// default fixture host: the test CIM server's broker, the provider's
// logger, A handed out as the library does it, a copy of its data, and the
// classes' own log lines ("<:class> <message>", without their construction
// and destruction).
#pragma once

#include "CmpiManagedInstance.h"
#include "LoggerCapture.h"
#include "NRXUtil.h"
#include "cimhost.h"
#include "controller_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace class_test {

// A path of a disk or an enclosure on `port` to `box`.
inline TesselonPhysicalPath path(std::string const &port, unsigned int box)
{
    TesselonPhysicalPath p;
    p.setPort(port);
    p.setBoxNumber(box);
    return p;
}

// getInstance of an object whose item has gone: code 100 with `text`.
inline void expectGone(NRX::CmpiManagedInstance &object, std::string const &text)
{
    try {
        object.getInstance();
        ADD_FAILURE() << "no failure";
    } catch (CmpiCpp::CmpiStatus const &s) {
        EXPECT_EQ(static_cast<int>(s.getRC()), 100);
        EXPECT_EQ(s.getMessage(), text);
    }
}

class ClassTest : public controller_test::ControllerTest {
protected:
    ClassTest()
    {
        NRX::NRXUtil::setBroker(CmpiCpp::CmpiBroker(server.broker()));
        nrxlog::setSink([this](nrxlog::Record const &r) {
            std::string const &own = provider.getLogSource();
            if (r.source.rfind(own + ":", 0) == 0 && r.message != "cxtor()" &&
                r.message != "dxtor()")
                lines.push_back(r.source.substr(own.size()) + " " + r.message);
        });
        data = a->getZKData();
    }
    ~ClassTest() override
    {
        nrxlog::clearSink();
        NRX::NRXUtil::setBroker(CmpiCpp::CmpiBroker());
    }

    static std::string text(CmpiCpp::CmpiInstance const &i, char const *name)
    {
        return i.getProperty(name).str();
    }

    cimhost::Server server;
    Logger provider{"NRXTesselon"};
    std::unique_ptr<TesselonController> a = handOut(controller_test::startA());
    TesselonControllerData data;
    std::vector<std::string> lines;
};

// A two-ended association's keys in order (first role, then second), each
// naming its object, and each end found from the other.
inline void expectTwoEnds(NRX::CmpiManagedInstanceAssociation &link, std::string const &firstRole,
                          NRX::CmpiManagedInstance &first, std::string const &secondRole,
                          NRX::CmpiManagedInstance &second)
{
    CmpiCpp::CmpiObjectPath const path = link.getPath();
    ASSERT_EQ(path.getKeyCount(), 2u);
    EXPECT_EQ(path.getKeyAt(0).first.str(), firstRole);
    EXPECT_EQ(path.getKeyAt(1).first.str(), secondRole);
    EXPECT_EQ(path.getKey(firstRole.c_str()).getObjectPath().str(), first.getPath().str());
    EXPECT_EQ(path.getKey(secondRole.c_str()).getObjectPath().str(), second.getPath().str());
    EXPECT_EQ(link.getAssociatedPath(first.getPath()).str(), second.getPath().str());
    EXPECT_EQ(link.getAssociatedPath(second.getPath()).str(), first.getPath().str());
}

}  // namespace class_test
