// The managed-instance collection on its own, over the test CIM server's
// broker: a second visible object with a path held already is refused and
// logged, yet stays alive for what was made with it; a hidden object makes
// room for its successor; a path named without a host finds its object.
#include "CmpiManagedInstanceCollection.h"
#include "LoggerCapture.h"
#include "ManagedObject.h"
#include "NRXUtil.h"
#include "cimhost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace CmpiCpp;

std::string const ns = "root/qvq";

CmpiBroker broker() { return CmpiBroker(NRX::NRXUtil::getBroker()); }

CmpiObjectPath thingPath(std::string const &name, bool hosted = true)
{
    CmpiObjectPath p = makeCmpiObjectPath(broker(), ns, "NRX_TestThing");
    if (hosted)
        p.setHost(NRX::NRXUtil::getHostName());
    p.addKey("Name", name);
    return p;
}

// The framework's own object shapes: a thing keyed by its name, and a link
// that asks its two end objects for their paths at every call.
class Thing : public NRX::ManagedInstanceObject {
public:
    Thing(std::string name, unsigned short value)
        : NRX::ManagedInstanceObject(Logger("test"), ns, "NRX_TestThing"), name_(std::move(name)),
          value_(value)
    {
    }
    CmpiObjectPath getPath() override
    {
        CmpiObjectPath p = newPath();
        p.addKey("Name", name_);
        return p;
    }
    CmpiInstance getInstance() override
    {
        CmpiInstance i = makeCmpiInstance(broker(), getPath());
        i.addProperty("Value", value_);
        return i;
    }

private:
    std::string name_;
    unsigned short value_;
};

class Link : public NRX::ManagedAssociation {
public:
    Link(NRX::CmpiManagedInstance *a, NRX::CmpiManagedInstance *b)
        : ManagedAssociation(Logger("test"), ns, "NRX_TestLink", NRX::AssociationEnd("Antecedent", a),
                             NRX::AssociationEnd("Dependent", b))
    {
    }
};

class Collection : public ::testing::Test {
protected:
    Collection()
    {
        NRX::NRXUtil::setBroker(CmpiBroker(server.broker()));
        nrxlog::setSink([this](nrxlog::Record const &r) {
            if (r.level == nrxlog::Level::Error)
                errors.push_back(r.message);
        });
    }
    ~Collection() override
    {
        nrxlog::clearSink();
        NRX::NRXUtil::setBroker(CmpiBroker());
    }

    // The rendered instances of the request, sorted.
    std::vector<std::string> enumerated(char const *cls)
    {
        cimhost::PathHolder p((ns + ":" + cls).c_str());
        CMPIContext *ctx = server.newContext();
        struct Result : CmpiInstanceResult {
            std::vector<std::string> lines;
            void deliver(CmpiInstance const &i) override
            {
                lines.push_back(cimhost::instanceText(i.toCMPI()));
            }
        } result;
        collection.enumInstances(result, CmpiContext(ctx), CmpiObjectPath(p.p), nullptr);
        ctx->ft->release(ctx);
        std::sort(result.lines.begin(), result.lines.end());
        return result.lines;
    }

    cimhost::Server server;
    Logger logger{"test"};
    NRX::CmpiManagedInstanceCollection collection{logger};
    std::vector<std::string> errors;
};

TEST_F(Collection, ASecondVisibleObjectWithAHeldPathIsRefused)
{
    auto *first = new Thing("a", 1);
    auto *twin = new Thing("a", 2);
    EXPECT_TRUE(collection.createInstance(first));
    EXPECT_FALSE(collection.createInstance(twin));
    EXPECT_EQ(errors, std::vector<std::string>{"createInstance() refused, path held already: //" +
                                               NRX::NRXUtil::getHostName() +
                                               "/root/qvq:NRX_TestThing.Name=\"a\""});
    EXPECT_EQ(collection.size(), 1u);
    EXPECT_EQ(enumerated("NRX_TestThing").size(), 1u);
    EXPECT_EQ(collection.getManagedInstance(thingPath("a")), first);

    // A link made with the refused twin is held (its path is new) and still
    // reaches it; the twin goes only with the collection.
    EXPECT_TRUE(collection.createInstance(new Thing("b", 3)));
    auto *link = new Link(twin, collection.getManagedInstance(thingPath("b")));
    EXPECT_TRUE(collection.createInstance(link));
    EXPECT_EQ(link->getAssociatedPath(thingPath("b")).str(), thingPath("a").str());
    EXPECT_EQ(enumerated("NRX_TestLink").size(), 1u);

    // Once the held one is gone, the same path is taken again.
    EXPECT_TRUE(collection.deleteInstance(link->getPath()));
    EXPECT_TRUE(collection.deleteInstance(thingPath("a")));
    EXPECT_TRUE(collection.createInstance(new Thing("a", 4)));
    EXPECT_EQ(enumerated("NRX_TestThing").size(), 2u);
    EXPECT_EQ(errors.size(), 1u);
}

// A hidden object stays until the clean-up, but does not keep its
// successor out.
TEST_F(Collection, AHiddenObjectMakesRoomForItsSuccessor)
{
    auto *old = new Thing("a", 1);
    ASSERT_TRUE(collection.createInstance(old));
    old->setVisible(false);
    EXPECT_TRUE(collection.createInstance(new Thing("a", 2)));
    EXPECT_EQ(collection.size(), 2u);
    collection.cleanup();
    EXPECT_EQ(collection.size(), 1u);
    std::string const host = NRX::NRXUtil::getHostName();
    EXPECT_EQ(enumerated("NRX_TestThing"),
              std::vector<std::string>{"instance //" + host +
                                       "/root/qvq:NRX_TestThing.Name=\"a\"\n  Value [uint16] = 2"});
    EXPECT_TRUE(errors.empty());
}

// A CIM-XML method call names its object without a host.
TEST_F(Collection, APathWithoutAHostFindsItsObject)
{
    auto *thing = new Thing("a", 1);
    ASSERT_TRUE(collection.createInstance(thing));
    EXPECT_EQ(collection.getManagedInstance(thingPath("a", false)), thing);
    EXPECT_EQ(collection.getManagedInstance(thingPath("b", false)), nullptr);
}

}  // namespace
