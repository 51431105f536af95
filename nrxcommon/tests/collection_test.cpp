// The managed-instance collection in-process, over the test CIM server's
// broker: which objects each request reaches, in which order, as a walk of
// every object in collection order would give them, while objects come and
// go, hide, change their paths, share one or take over a hidden one's; a
// second visible object with a path held already is refused and logged, yet
// stays alive for what was made with it, or left to its caller; a path
// named without a host finds its object.
#include "CmpiManagedInstanceCollection.h"
#include "LoggerCapture.h"
#include "ManagedObject.h"
#include "NRXUtil.h"
#include "cimhost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using CmpiCpp::CmpiBroker;
using CmpiCpp::CmpiData;
using CmpiCpp::CmpiInstance;
using CmpiCpp::CmpiName;
using CmpiCpp::CmpiObjectPath;
using NRX::AssociationEnd;

std::string const qvq = "root/qvq";

// Wraps whatever broker is set at the moment of the call, so the paths below can be built only
// after the Collection fixture has set one.
CmpiBroker broker() { return CmpiBroker(NRX::NRXUtil::getBroker()); }
std::string host() { return NRX::NRXUtil::getHostName(); }

// Builds the full path as an object reports it, with the host. Compare request(), which leaves the
// host out.
CmpiObjectPath itemPath(std::string const &cls, std::string const &name,
                        std::string const &space = qvq)
{
    CmpiObjectPath p = CmpiCpp::makeCmpiObjectPath(broker(), space, cls);
    p.setHost(host());
    p.addKey("Name", name);
    return p;
}

// The text of an item's path, written out.
std::string item(std::string const &name, std::string const &space = qvq)
{
    return "//" + host() + "/" + space + ":NRX_TestItem.Name=\"" + name + "\"";
}

// A path as the value of a reference key in a path's text.
std::string refText(std::string const &text)
{
    // Quotes and backslashes get a backslash, then the whole text is quoted: X.Name="a" becomes
    // "X.Name=\"a\"". Without this the nested quotes would end the outer value early.
    std::string out;
    for (char ch : text) {
        if (ch == '"' || ch == '\\')
            out += '\\';
        out += ch;
    }
    return "\"" + out + "\"";
}

// The computer system of another provider, as a fixed association end.
CmpiObjectPath systemPath()
{
    CmpiObjectPath p = CmpiCpp::makeCmpiObjectPath(broker(), qvq, "NRX_ComputerSystem");
    p.setHost(host());
    p.addKey("CreationClassName", "NRX_ComputerSystem");
    p.addKey("Name", "server");
    return p;
}
// The keys stand in the order in which a path's text shows them, by name.
std::string const systemText = "NRX_ComputerSystem.CreationClassName=\"NRX_ComputerSystem\","
                               "Name=\"server\"";
std::string system() { return "//" + host() + "/root/qvq:" + systemText; }

// An object whose key is live data: it may change after the collection
// has seen it.
class Item : public NRX::CmpiManagedInstance {
public:
    explicit Item(std::string name, std::string cls = "NRX_TestItem", std::string space = qvq)
        : name(std::move(name)), cls_(std::move(cls)), space_(std::move(space))
    {
    }
    // Built afresh on each call from the public name. A test that assigns to name therefore moves
    // the object to another path without telling the collection.
    CmpiObjectPath getPath() override { return itemPath(cls_, name, space_); }
    CmpiInstance getInstance() override
    {
        CmpiInstance i = CmpiCpp::makeCmpiInstance(broker(), getPath());
        i.addProperty("Name", name);
        return i;
    }
    CmpiName getClassName() override { return cls_; }

    std::string name;

private:
    std::string cls_, space_;
};

// The framework's own object shape: a thing keyed by its name, with a
// value that tells two of one name apart.
class Thing : public NRX::ManagedInstanceObject {
public:
    // The value is not part of the path, so two Things of one name collide in the collection while
    // their rendered instances still differ.
    Thing(std::string name, unsigned short value)
        : NRX::ManagedInstanceObject(Logger("test"), qvq, "NRX_TestThing"), name_(std::move(name)),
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
        CmpiInstance i = CmpiCpp::makeCmpiInstance(broker(), getPath());
        i.addProperty("Value", value_);
        return i;
    }

private:
    std::string name_;
    unsigned short value_;
};
std::string thing(std::string const &name)
{
    return "//" + host() + "/root/qvq:NRX_TestThing.Name=\"" + name + "\"";
}

// Two ends known ahead: objects of the collection or fixed paths.
class Link : public NRX::ManagedAssociation {
public:
    // The namespace applies to the link's own path only; the ends keep theirs. A link in
    // root/other can thus join two objects of root/qvq.
    Link(AssociationEnd a, AssociationEnd b, std::string const &space = qvq)
        : ManagedAssociation(Logger("test"), space, "NRX_TestLink", std::move(a), std::move(b))
    {
    }
};
AssociationEnd antecedent(NRX::CmpiManagedInstance *o) { return AssociationEnd("Antecedent", o); }
AssociationEnd dependent(NRX::CmpiManagedInstance *o) { return AssociationEnd("Dependent", o); }

// Ends computed at every request, not known ahead.
class Loose : public NRX::CmpiManagedInstanceAssociation {
public:
    Loose(Item *a, Item *b) : a_(a), b_(b) {}
    CmpiObjectPath getPath() override
    {
        CmpiObjectPath p = CmpiCpp::makeCmpiObjectPath(broker(), qvq, "NRX_TestLoose");
        p.setHost(host());
        p.addKey("Antecedent", CmpiData(a_->getPath()));
        p.addKey("Dependent", CmpiData(b_->getPath()));
        return p;
    }
    CmpiInstance getInstance() override { return CmpiCpp::makeCmpiInstance(broker(), getPath()); }
    CmpiName getClassName() override { return "NRX_TestLoose"; }
    // Compares the given path with both ends as they are now and returns the opposite one. A path
    // that is neither end gives an empty path, which stands for no answer.
    CmpiObjectPath getAssociatedPath(CmpiObjectPath const &end) override
    {
        if (end == a_->getPath())
            return b_->getPath();
        if (end == b_->getPath())
            return a_->getPath();
        return CmpiCpp::makeCmpiObjectPath(broker());
    }

private:
    Item *a_, *b_;
};

// Three end objects, known ahead.
class Triple : public NRX::CmpiManagedInstanceMultiAssociation {
public:
    Triple(Item *a, Item *b, Item *c) : ends_{a, b, c} {}
    CmpiObjectPath getPath() override
    {
        CmpiObjectPath p = CmpiCpp::makeCmpiObjectPath(broker(), qvq, "NRX_TestTriple");
        p.setHost(host());
        p.addKey("One", CmpiData(ends_[0]->getPath()));
        p.addKey("Two", CmpiData(ends_[1]->getPath()));
        p.addKey("Three", CmpiData(ends_[2]->getPath()));
        return p;
    }
    CmpiInstance getInstance() override { return CmpiCpp::makeCmpiInstance(broker(), getPath()); }
    CmpiName getClassName() override { return "NRX_TestTriple"; }
    // Returns the paths of the other ends in the order One, Two, Three, so asking from c gives a,
    // then b. The member flag is needed because a path that matches no end would otherwise get all
    // three back.
    std::vector<CmpiObjectPath> getAssociatedPaths(CmpiObjectPath const &end) override
    {
        std::vector<CmpiObjectPath> others;
        bool member = false;
        for (Item *o : ends_) {
            CmpiObjectPath p = o->getPath();
            if (p == end)
                member = true;
            else
                others.push_back(p);
        }
        return member ? others : std::vector<CmpiObjectPath>{};
    }
    // Hands over the objects themselves, not their paths, so the ends stay right when an object's
    // name changes later.
    bool getKnownEnds(NRX::AssociationEnds &ends) override
    {
        ends.objects.assign(ends_, ends_ + 3);
        return true;
    }

private:
    Item *ends_[3];
};

struct Paths : CmpiCpp::CmpiObjectPathResult {
    std::vector<std::string> got;
    void deliver(CmpiObjectPath const &path) override { got.push_back(path.str()); }
};
// Keeps just the path of each delivered instance, so instance requests can be compared with the
// same texts as name requests.
struct Instances : CmpiCpp::CmpiInstanceResult {
    std::vector<std::string> got;
    void deliver(CmpiInstance const &instance) override { got.push_back(instance.getPath().str()); }
};

// Fixture with a test server, a broker taken from it and an empty collection. Objects are created
// with new and passed to the collection, which owns them from then on; the tests do not delete
// them.
class Collection : public ::testing::Test {
protected:
    Collection()
    {
        // Must come before systemPath() below, which builds its path through this broker.
        NRX::NRXUtil::setBroker(CmpiBroker(server.broker()));
        // Two lists are filled: lines takes every message of the collection at whatever level,
        // errors takes error messages of any source. An error logged by the collection lands in
        // both.
        nrxlog::setSink([this](nrxlog::Record const &r) {
            if (r.source == "test:CmpiManagedInstanceCollection")
                lines.push_back(r.message);
            if (r.level == nrxlog::Level::Error)
                errors.push_back(r.message);
        });
        // Lets the server answer for the computer system, which is not an object of the
        // collection. The associators tests need it to get an instance for that end.
        CMPIInstance *cs = cimhost::newInstance(systemPath().toCMPI());
        server.addCannedInstance(cs);
        cs->ft->release(cs);
    }
    ~Collection() override
    {
        // The sink captures this, so it has to go before the fixture does. The members are
        // destroyed after this body, and a message logged while the collection is torn down must
        // not reach the lists.
        nrxlog::clearSink();
        NRX::NRXUtil::setBroker(CmpiBroker());
    }

    // Returns the object for later use and drops the result of createInstance(). Tests that expect
    // a refusal call createInstance() themselves.
    template <class T>
    T *add(T *object)
    {
        collection.createInstance(object);
        return object;
    }
    std::vector<std::string> names(std::string const &cls, std::string const &space = qvq)
    {
        Paths r;
        collection.enumInstanceNames(r, ctx, CmpiCpp::makeCmpiObjectPath(broker(), space, cls));
        return r.got;
    }
    // The rendered instances of the class, sorted.
    std::vector<std::string> enumerated(char const *cls)
    {
        // Parses the path from text instead of building it through the broker. The result is
        // sorted, so this helper checks content and not order.
        cimhost::PathHolder p((qvq + ":" + cls).c_str());
        struct Result : CmpiCpp::CmpiInstanceResult {
            std::vector<std::string> lines;
            void deliver(CmpiInstance const &i) override
            {
                lines.push_back(cimhost::instanceText(i.toCMPI()));
            }
        } result;
        collection.enumInstances(result, ctx, CmpiObjectPath(p.p), nullptr);
        std::sort(result.lines.begin(), result.lines.end());
        return result.lines;
    }
    // What the CIM server would pass: no host.
    static CmpiObjectPath request(std::string const &name, std::string const &space = qvq)
    {
        CmpiObjectPath p = CmpiCpp::makeCmpiObjectPath(broker(), space, "NRX_TestItem");
        p.addKey("Name", name);
        return p;
    }
    std::vector<std::string> get(CmpiObjectPath const &path)
    {
        Instances r;
        collection.getInstance(r, ctx, path, nullptr);
        return r.got;
    }
    std::vector<std::string> associatorNames(CmpiObjectPath const &path)
    {
        Paths r;
        // The four empty names leave association class, result class and both roles unfiltered, so
        // each link that has the path as an end counts.
        collection.associatorNames(r, ctx, path, CmpiName(), CmpiName(), CmpiName(), CmpiName());
        return r.got;
    }
    std::vector<std::string> associators(CmpiObjectPath const &path)
    {
        Instances r;
        collection.associators(r, ctx, path, CmpiName(), CmpiName(), CmpiName(), CmpiName(),
                               nullptr);
        return r.got;
    }
    std::vector<std::string> referenceNames(CmpiObjectPath const &path)
    {
        Paths r;
        collection.referenceNames(r, ctx, path, CmpiName(), CmpiName());
        return r.got;
    }
    std::vector<std::string> references(CmpiObjectPath const &path)
    {
        Instances r;
        collection.references(r, ctx, path, CmpiName(), CmpiName(), nullptr);
        return r.got;
    }

    // The order of these members matters. The context is made from the server, and destruction
    // runs backwards, so the collection and its objects go first while the server still exists.
    cimhost::Server server;
    CMPIContext *rawContext = server.newContext();
    CmpiCpp::CmpiContext ctx{rawContext};
    Logger logger{"test"};
    std::vector<std::string> lines;
    std::vector<std::string> errors;
    NRX::CmpiManagedInstanceCollection collection{logger};

public:
    void TearDown() override { rawContext->ft->release(rawContext); }
};

// Two classes are interleaved, so an index kept per class has to agree with the order of the whole
// collection after each change.
TEST_F(Collection, AClassKeepsItsOrderThroughAddsDeletesAndCleanups)
{
    add(new Item("a"));
    add(new Item("x", "NRX_TestOther"));
    Item *b = add(new Item("b"));
    add(new Item("c"));
    add(new Item("y", "NRX_TestOther"));
    Item *d = add(new Item("d"));
    EXPECT_TRUE(collection.deleteInstance(itemPath("NRX_TestItem", "c")));
    add(new Item("e"));
    b->setVisible(false);
    // c is deleted and b only hidden: of a, b, c, d, e the visible rest is a, d, e.
    EXPECT_EQ(names("NRX_TestItem"), (std::vector<std::string>{item("a"), item("d"), item("e")}));
    b->setVisible(true);
    d->setVisible(false);
    // Only d is hidden now, so only d is removed. b was hidden and shown again before the clean-up
    // and keeps its place between a and e; f goes to the end.
    collection.cleanup();
    add(new Item("f"));
    EXPECT_EQ(names("NRX_TestItem"),
              (std::vector<std::string>{item("a"), item("b"), item("e"), item("f")}));
    EXPECT_EQ(names("NRX_TestOther").size(), 2u);
    // The whole collection by position keeps the same order.
    std::vector<std::string> all;
    // Walks both classes together: six objects are left, in the order a, x, b, y, e, f.
    for (unsigned int i = 0; i < collection.size(); ++i)
        all.push_back(collection.getManagedInstance(i)->getPath().str());
    EXPECT_EQ(all, (std::vector<std::string>{
                       item("a"), "//" + host() + "/root/qvq:NRX_TestOther.Name=\"x\"", item("b"),
                       "//" + host() + "/root/qvq:NRX_TestOther.Name=\"y\"", item("e"), item("f")}));
    // The first index past the end gives null, not an exception.
    EXPECT_EQ(collection.getManagedInstance(collection.size()), nullptr);
    collection.clear();
    EXPECT_TRUE(names("NRX_TestItem").empty());
    EXPECT_EQ(collection.size(), 0u);
}

TEST_F(Collection, ClassNamesInAnyCaseAndNamespacesSelectTogether)
{
    add(new Item("a"));
    add(new Item("b", "nrx_testitem"));
    add(new Item("o", "NRX_TestItem", "root/other"));
    add(new Item("c", "NRX_TESTITEM"));
    // The path's class is the object's own spelling.
    std::vector<std::string> const expected{
        item("a"), "//" + host() + "/root/qvq:nrx_testitem.Name=\"b\"",
        "//" + host() + "/root/qvq:NRX_TESTITEM.Name=\"c\""};
    // The three spellings form one class and answer in the order they were added. The object in
    // root/other is left out although its class matches.
    EXPECT_EQ(names("NRX_TestItem"), expected);
    EXPECT_EQ(names("nrx_TESTitem", "ROOT/QVQ"), expected);
    EXPECT_EQ(names("NRX_TestItem", "root/other"),
              (std::vector<std::string>{item("o", "root/other")}));
    EXPECT_TRUE(names("NRX_TestItem", "root/cimv2").empty());
    // One letter more than the stored class name: a match on a prefix would wrongly find the
    // objects here.
    EXPECT_TRUE(names("NRX_TestItems").empty());

    // The requests above have logged lines of their own, which would spoil the exact comparison
    // below.
    lines.clear();
    Instances r;
    // The return value is the number of delivered instances, and the log carries the same number
    // after one line per delivery.
    EXPECT_EQ(collection.enumInstances(r, ctx,
                                       CmpiCpp::makeCmpiObjectPath(broker(), "root/other",
                                                                   "NRX_TestItem"),
                                       nullptr),
              1);
    EXPECT_EQ(lines, (std::vector<std::string>{"enumInstances() for class:NRX_TestItem",
                                                "deliver: " + item("o", "root/other"),
                                                "enumInstances() delivered: 1"}));
}

TEST_F(Collection, PathsAreFoundAsTheyAreNowAndTheFirstOfEqualOnesWins)
{
    Item *a = add(new Item("a"));
    add(new Item("b"));
    Item *first = add(new Item("same"));
    // Hiding the first one is what lets the second in: with both visible, the second would be
    // refused.
    first->setVisible(false);
    Item *second = add(new Item("same"));

    EXPECT_EQ(get(request("a")), (std::vector<std::string>{item("a")}));
    // Another host in the request: the collection puts its own.
    CmpiObjectPath elsewhere = request("b");
    elsewhere.setHost("other-host");
    EXPECT_EQ(get(elsewhere), (std::vector<std::string>{item("b")}));
    EXPECT_TRUE(get(request("a", "root/other")).empty());
    EXPECT_EQ(lines.back(), "instance not found");

    // Seen once as "a", its key changes.
    a->name = "a2";
    // The request for "a" has already succeeded once, so a path remembered from then would give a
    // wrong hit here. The look-up has to go by the present key.
    EXPECT_TRUE(get(request("a")).empty());
    EXPECT_EQ(get(request("a2")), (std::vector<std::string>{item("a2")}));
    EXPECT_EQ(collection.getManagedInstance(itemPath("NRX_TestItem", "a2")), a);
    EXPECT_EQ(collection.getManagedInstance(itemPath("NRX_TestItem", "a")), nullptr);

    // Equal paths: a get takes the first visible one, the other look-ups
    // the first one whatever it shows.
    EXPECT_EQ(get(request("same")), (std::vector<std::string>{item("same")}));
    EXPECT_EQ(collection.getManagedInstance(itemPath("NRX_TestItem", "same")), first);
    // The positions are a 0, b 1 and the two equal ones 2 and 3, so 2 is the hidden first one.
    EXPECT_EQ(collection._findIndex(itemPath("NRX_TestItem", "same")), 2);
    // Deletes the hidden first object, not the visible one. The second then moves from position 3
    // to 2, which the checks below show.
    EXPECT_TRUE(collection.deleteInstance(itemPath("NRX_TestItem", "same")));
    EXPECT_EQ(collection.getManagedInstance(itemPath("NRX_TestItem", "same")), second);
    EXPECT_EQ(collection._findIndex(itemPath("NRX_TestItem", "same")), 2);
    EXPECT_TRUE(collection.deleteInstance(itemPath("NRX_TestItem", "same")));
    // Both equal objects are gone, so a third delete finds nothing and says so with false. Of the
    // four objects a2 and b remain.
    EXPECT_FALSE(collection.deleteInstance(itemPath("NRX_TestItem", "same")));
    EXPECT_EQ(collection.size(), 2u);
}

TEST_F(Collection, ASecondVisibleObjectWithAHeldPathIsRefused)
{
    auto *first = new Thing("a", 1);
    auto *twin = new Thing("a", 2);
    EXPECT_TRUE(collection.createInstance(first));
    EXPECT_FALSE(collection.createInstance(twin));
    // The refusal is logged once with the full path of the object that was turned away, and the
    // size stays 1.
    EXPECT_EQ(errors, std::vector<std::string>{"createInstance() refused, path held already: " +
                                               thing("a")});
    EXPECT_EQ(collection.size(), 1u);
    EXPECT_EQ(enumerated("NRX_TestThing").size(), 1u);
    EXPECT_EQ(collection.getManagedInstance(itemPath("NRX_TestThing", "a")), first);

    // A link made with the refused twin is held (its path is new) and still
    // reaches it; the twin goes only with the collection.
    EXPECT_TRUE(collection.createInstance(new Thing("b", 3)));
    auto *link = new Link(antecedent(twin),
                          dependent(collection.getManagedInstance(itemPath("NRX_TestThing", "b"))));
    EXPECT_TRUE(collection.createInstance(link));
    // The path is computed by the twin itself, which therefore must still be alive although the
    // collection does not list it.
    EXPECT_EQ(link->getAssociatedPath(itemPath("NRX_TestThing", "b")).str(), thing("a"));
    EXPECT_EQ(enumerated("NRX_TestLink").size(), 1u);

    // Once the held one is gone, the same path is taken again.
    EXPECT_TRUE(collection.deleteInstance(link->getPath()));
    EXPECT_TRUE(collection.deleteInstance(itemPath("NRX_TestThing", "a")));
    // The refused twin has the same path but does not hold it, so the new object is accepted. The
    // two Things counted next are b and this one, and no second error has been logged.
    EXPECT_TRUE(collection.createInstance(new Thing("a", 4)));
    EXPECT_EQ(enumerated("NRX_TestThing").size(), 2u);
    EXPECT_EQ(errors.size(), 1u);
}

// A twin offered unless held is neither taken nor kept aside: the held
// object comes back, and a link made with the twin, handed the held one,
// follows the held one, at whichever end it holds the twin.
TEST_F(Collection, ATwinOfferedUnlessHeldStaysTheCallers)
{
    enum class End { antecedent, dependent, both };
    const struct {
        const char *what;
        End twinAt;
    } cases[] = {{"the twin at the Antecedent end", End::antecedent},
                 {"the twin at the Dependent end", End::dependent},
                 {"the twin at both ends", End::both}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        collection.clear();
        Item *held = add(new Item("a"));
        Item *b = add(new Item("b"));
        // The unique_ptr keeps ownership here, since an object that createUnlessHeld() turns down
        // is not taken over.
        auto twin = std::make_unique<Item>("a");
        std::unique_ptr<Link> link;
        switch (c.twinAt) {
        case End::antecedent:
            link = std::make_unique<Link>(antecedent(twin.get()), dependent(b));
            break;
        case End::dependent:
            link = std::make_unique<Link>(antecedent(b), dependent(twin.get()));
            break;
        case End::both:
            link = std::make_unique<Link>(antecedent(twin.get()), dependent(twin.get()));
            break;
        }
        // The held object is returned, the size stays at a and b, and, unlike with
        // createInstance(), nothing is logged as an error.
        EXPECT_EQ(collection.createUnlessHeld(twin.get()), held);
        EXPECT_EQ(collection.size(), 2u);
        EXPECT_TRUE(errors.empty());
        link->repointEnd(twin.get(), held);
        // Gives the twin a path of its own. If an end still pointed to it, the answers below would
        // show "the twin" in place of "a".
        twin->name = "the twin";
        // Null means that no object with this path was held and the link has been taken, so
        // releasing it from the unique_ptr is right.
        EXPECT_EQ(collection.createUnlessHeld(link.release()), nullptr);
        // The far end seen from b, or from the held object when it is both.
        const bool both = c.twinAt == End::both;
        EXPECT_EQ(associatorNames(request(both ? "a" : "b")), std::vector<std::string>{item("a")});
        // Renaming the held object shows that the link points to the object and has not just kept
        // its path text.
        held->name = "a2";
        EXPECT_EQ(associatorNames(request(both ? "a2" : "b")), std::vector<std::string>{item("a2")});
        EXPECT_EQ(referenceNames(request("the twin")), std::vector<std::string>{});
        // Empties the collection before the twin is destroyed at the end of this round.
        collection.clear();
    }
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
    // Both objects have the same path, so only the value tells them apart: 2 shows that the
    // successor survived and not the old one.
    EXPECT_EQ(enumerated("NRX_TestThing"),
              std::vector<std::string>{"instance " + thing("a") + "\n  Value [uint16] = 2"});
    EXPECT_TRUE(errors.empty());
}

// A CIM-XML method call names its object without a host.
TEST_F(Collection, APathWithoutAHostFindsItsObject)
{
    auto *a = new Thing("a", 1);
    ASSERT_TRUE(collection.createInstance(a));
    CmpiObjectPath named = CmpiCpp::makeCmpiObjectPath(broker(), qvq, "NRX_TestThing");
    named.addKey("Name", "a");
    EXPECT_EQ(collection.getManagedInstance(named), a);
    // The same form of path with a key that no object has: leaving out the host does not loosen
    // the comparison of the keys.
    named = CmpiCpp::makeCmpiObjectPath(broker(), qvq, "NRX_TestThing");
    named.addKey("Name", "b");
    EXPECT_EQ(collection.getManagedInstance(named), nullptr);
}

class Associations : public Collection {
protected:
    // Adds ten objects; the expected orders below follow from this one. c is hidden but stays an
    // end of four associations, one link lies in root/other, and the last link is itself hidden.
    void SetUp() override
    {
        a = add(new Item("a"));
        b = add(new Item("b"));
        c = add(new Item("c"));
        c->setVisible(false);
        ab = add(new Link(antecedent(a), dependent(b)));
        add(new Link(antecedent(a), AssociationEnd("Dependent", systemPath())));
        add(new Loose(b, c));
        add(new Link(antecedent(b), dependent(c)));
        add(new Link(antecedent(a), dependent(b), "root/other"));
        add(new Triple(a, b, c));
        hiddenLink = add(new Link(antecedent(a), dependent(c)));
        hiddenLink->setVisible(false);
    }
    std::string link(std::string const &from, std::string const &to)
    {
        return "//" + host() + "/root/qvq:NRX_TestLink.Antecedent=" + refText(from) +
               ",Dependent=" + refText(to);
    }
    std::string triple()
    {
        // The text lists the keys by name, so Three comes before Two although it was added after
        // it.
        return "//" + host() + "/root/qvq:NRX_TestTriple.One=" + refText(item("a")) +
               ",Three=" + refText(item("c")) + ",Two=" + refText(item("b"));
    }

    Item *a = nullptr, *b = nullptr, *c = nullptr;
    Link *ab = nullptr, *hiddenLink = nullptr;
};

TEST_F(Associations, EveryKindOfEndAnswersInCollectionOrder)
{
    std::string const loose = "//" + host() + "/root/qvq:NRX_TestLoose.Antecedent=" +
                              refText(item("b")) + ",Dependent=" + refText(item("c"));
    // From a: the first link gives b, the second the system, the triple b and c. The link in
    // root/other and the hidden link add nothing, and repeated ends are not merged.
    EXPECT_EQ(associatorNames(request("a")),
              (std::vector<std::string>{item("b"), system(), item("b"), item("c")}));
    // A hidden object can still be asked about. The loose link gives b, the link from b to c gives
    // b, the triple gives a and b.
    EXPECT_EQ(associatorNames(request("c")),
              (std::vector<std::string>{item("b"), item("b"), item("a"), item("b")}));
    // The hidden end is still delivered; the system comes from the server.
    EXPECT_EQ(associators(request("a")),
              (std::vector<std::string>{item("b"), system(), item("b"), item("c")}));
    EXPECT_EQ(referenceNames(request("b")),
              (std::vector<std::string>{link(item("a"), item("b")), loose,
                                        link(item("b"), item("c")), triple()}));
    EXPECT_EQ(references(request("c")),
              (std::vector<std::string>{loose, link(item("b"), item("c")), triple()}));
    // One link does lie in root/other, but its ends are in root/qvq, so no end has this path.
    EXPECT_TRUE(associatorNames(request("a", "root/other")).empty());
    EXPECT_TRUE(associatorNames(request("nobody")).empty());
    EXPECT_EQ(lines.back(), "associatorNames() nothing to deliver");
}

// The hidden c keeps its path until the clean-up; an object that has taken
// that path over since it was last seen answers for it too.
TEST_F(Associations, APathTakenOverFromAHiddenObjectReachesItsNewHoldersLinks)
{
    Item *moved = add(new Item("q"));
    add(new Link(antecedent(moved), dependent(a)));
    // Renamed only after its link was added, so the collection has last seen this object as "q".
    // Two objects now answer to the path of c.
    moved->name = "c";
    std::string const loose = "//" + host() + "/root/qvq:NRX_TestLoose.Antecedent=" +
                              refText(item("b")) + ",Dependent=" + refText(item("c"));
    // The first three belong to the hidden c, the last to the renamed object. They come in
    // collection order, not grouped by object.
    EXPECT_EQ(references(request("c")),
              (std::vector<std::string>{loose, link(item("b"), item("c")), triple(),
                                        link(item("c"), item("a"))}));
    EXPECT_EQ(associators(request("c")),
              (std::vector<std::string>{item("b"), item("b"), item("a"), item("b"), item("a")}));
}

TEST_F(Associations, AFixedEndMatchesInAnyKeyOrderAndCase)
{
    CmpiObjectPath asked = CmpiCpp::makeCmpiObjectPath(broker(), "ROOT/QVQ", "nrx_computersystem");
    // The keys are given in reverse order and in other case, and so are class and namespace. The
    // key values keep their exact spelling.
    asked.addKey("name", "server");
    asked.addKey("CREATIONCLASSNAME", "NRX_ComputerSystem");
    EXPECT_EQ(associatorNames(asked), (std::vector<std::string>{item("a")}));
    EXPECT_EQ(referenceNames(asked), (std::vector<std::string>{link(item("a"), system())}));
}

TEST_F(Associations, EndsFollowTheirObjectsThroughChangesAndRemovals)
{
    // Five answers: a from the first link, c from the loose one, c from the link to c, then a and
    // c from the triple.
    EXPECT_EQ(associatorNames(request("b")).size(), 5u);
    b->name = "b2";
    EXPECT_TRUE(associatorNames(request("b")).empty());
    EXPECT_EQ(associatorNames(request("b2")),
              (std::vector<std::string>{item("a"), item("c"), item("c"), item("a"), item("c")}));
    // The link's own path contains the paths of its ends, so since the rename it reads b2. The
    // delete must find the link by this new path.
    EXPECT_TRUE(collection.deleteInstance(ab->getPath()));
    hiddenLink->setVisible(true);
    // The hidden link, now shown, adds the second c at the end; the deleted link no longer gives
    // its b2 at the front.
    EXPECT_EQ(associatorNames(request("a")),
              (std::vector<std::string>{system(), item("b2"), item("c"), item("c")}));
    hiddenLink->setVisible(false);
    c->setVisible(true);  // the clean-up takes only the link
    collection.cleanup();
    // Ten objects less the deleted link and the hidden one make eight.
    EXPECT_EQ(collection.size(), 8u);
    EXPECT_EQ(associatorNames(request("a")),
              (std::vector<std::string>{system(), item("b2"), item("c")}));
    // The roles are swapped compared with the removed link: a is now the dependent end, and c is
    // found from it all the same.
    add(new Link(antecedent(c), dependent(a)));
    EXPECT_EQ(associatorNames(request("a")),
              (std::vector<std::string>{system(), item("b2"), item("c"), item("c")}));
}

}  // namespace
