// The server's encapsulated objects share what their clones hold until one
// of them changes: a change made to a clone or to its source never shows
// in the other, whichever of them goes first, and what a getter handed out
// stays readable until the object that gave it is released.
#include "cimhost.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using cimhost::PathHolder;

CMPIValue const *chars(char const *text) { return reinterpret_cast<CMPIValue const *>(text); }

std::string charsOf(CMPIString const *s)
{
    CMPIStatus rc{CMPI_RC_OK, nullptr};
    return s ? s->ft->getCharPtr(s, &rc) : "<null>";
}

template <class T>
T *cloned(T const *object)
{
    CMPIStatus rc{CMPI_RC_OK, nullptr};
    return object->ft->clone(object, &rc);
}

std::string elementText(CMPIArray const *a, CMPICount i)
{
    CMPIStatus rc{CMPI_RC_OK, nullptr};
    CMPIData d = a->ft->getElementAt(a, i, &rc);
    return rc.rc == CMPI_RC_OK ? charsOf(d.value.string) : "<missing>";
}

// An instance of a thing with a text key, a text and an array of texts.
CMPIInstance *thing()
{
    PathHolder path("root/qvq:Qx_Thing.Name=\"a\"");
    CMPIInstance *inst = cimhost::newInstance(path.p);
    inst->ft->setProperty(inst, "Name", chars("a"), CMPI_chars);
    inst->ft->setProperty(inst, "Caption", chars("first"), CMPI_chars);
    CMPIArray *values = cimhost::newArray(2, CMPI_string);
    values->ft->setElementAt(values, 0, chars("x"), CMPI_chars);
    values->ft->setElementAt(values, 1, chars("y"), CMPI_chars);
    CMPIValue v{};
    v.array = values;
    inst->ft->setProperty(inst, "Values", &v, CMPI_stringA);
    values->ft->release(values);
    return inst;
}

std::string const kThing = "instance root/qvq:Qx_Thing.Name=\"a\"\n"
                           "  Caption [string] = \"first\"\n"
                           "  Name [string] = \"a\"\n"
                           "  Values [string[]] = {\"x\",\"y\"}";

// The text of a path of the link class with its reference key added:
// that key sorts first.
std::string withAntecedent(std::string text, char const *ns = "root/qvq")
{
    return text.insert(text.find('.') + 1,
                       std::string("Antecedent=\"") + ns + ":Qx_Thing.Name=\"p\"\",");
}

// Each change made to the clone or to the source, of a path holding only
// texts and of one holding a reference too.
TEST(SharedObjects, APathChangedAfterACloneChangesAloneWhicheverSideChanges)
{
    struct Case {
        char const *what;
        std::function<void(CMPIObjectPath *)> change;
        std::string changed;  // without the reference key
    } const cases[] = {
        {"namespace", [](CMPIObjectPath *p) { p->ft->setNameSpace(p, "interop"); },
         "interop:Qx_Link.Name=\"a\""},
        {"host", [](CMPIObjectPath *p) { p->ft->setHostname(p, "box"); },
         "//box/root/qvq:Qx_Link.Name=\"a\""},
        {"class", [](CMPIObjectPath *p) { p->ft->setClassName(p, "Qx_Other"); },
         "root/qvq:Qx_Other.Name=\"a\""},
        {"a new key",
         [](CMPIObjectPath *p) {
             CMPIValue v{};
             v.uint16 = 7;
             p->ft->addKey(p, "Slot", &v, CMPI_uint16);
         },
         "root/qvq:Qx_Link.Name=\"a\",Slot=7"},
        {"a key given again",
         [](CMPIObjectPath *p) { p->ft->addKey(p, "name", chars("b"), CMPI_chars); },
         "root/qvq:Qx_Link.Name=\"b\""},
    };
    for (bool withReference : {false, true}) {
        for (Case const &c : cases) {
            for (bool changeTheClone : {true, false}) {
                SCOPED_TRACE(std::string(c.what) + (changeTheClone ? " of the clone" : " of the source") +
                             (withReference ? ", with a reference" : ""));
                PathHolder source("root/qvq:Qx_Link.Name=\"a\"");
                PathHolder parent("root/qvq:Qx_Thing.Name=\"p\"");
                CMPIValue ref{};
                ref.ref = parent.p;
                if (withReference)
                    source.p->ft->addKey(source.p, "Antecedent", &ref, CMPI_ref);
                CMPIObjectPath *copy = cloned(source.p);
                c.change(changeTheClone ? copy : source.p);
                std::string const changed = withReference ? withAntecedent(c.changed) : c.changed;
                std::string const original = withReference
                                                 ? withAntecedent("root/qvq:Qx_Link.Name=\"a\"")
                                                 : "root/qvq:Qx_Link.Name=\"a\"";
                EXPECT_EQ(cimhost::pathText(changeTheClone ? copy : source.p), changed);
                EXPECT_EQ(cimhost::pathText(changeTheClone ? source.p : copy), original);
                copy->ft->release(copy);
            }
        }
    }
}

// A provider may change the path a reference key holds through the key's
// data; the change stays with the path it read the key from.
TEST(SharedObjects, AReferenceChangedThroughAKeysDataChangesOnePath)
{
    for (bool changeTheClone : {true, false}) {
        SCOPED_TRACE(changeTheClone ? "the clone's" : "the source's");
        PathHolder source("root/qvq:Qx_Link.Name=\"a\"");
        PathHolder parent("root/qvq:Qx_Thing.Name=\"p\"");
        CMPIValue ref{};
        ref.ref = parent.p;
        source.p->ft->addKey(source.p, "Antecedent", &ref, CMPI_ref);
        CMPIObjectPath *copy = cloned(source.p);
        CMPIObjectPath *changed = changeTheClone ? copy : source.p;
        CMPIStatus rc{CMPI_RC_OK, nullptr};
        CMPIData d = changed->ft->getKey(changed, "Antecedent", &rc);
        d.value.ref->ft->setNameSpace(d.value.ref, "interop");
        EXPECT_EQ(cimhost::pathText(changed),
                  withAntecedent("root/qvq:Qx_Link.Name=\"a\"", "interop"));
        EXPECT_EQ(cimhost::pathText(changeTheClone ? source.p : copy),
                  withAntecedent("root/qvq:Qx_Link.Name=\"a\""));
        copy->ft->release(copy);
    }
}

TEST(SharedObjects, AnInstanceChangedAfterACloneChangesAlone)
{
    struct Case {
        char const *what;
        std::function<void(CMPIInstance *)> change;
        std::string changed;
    } const cases[] = {
        {"a property given again",
         [](CMPIInstance *i) { i->ft->setProperty(i, "CAPTION", chars("second"), CMPI_chars); },
         "instance root/qvq:Qx_Thing.Name=\"a\"\n"
         "  Caption [string] = \"second\"\n"
         "  Name [string] = \"a\"\n"
         "  Values [string[]] = {\"x\",\"y\"}"},
        {"a new property",
         [](CMPIInstance *i) {
             CMPIValue v{};
             v.boolean = 1;
             i->ft->setProperty(i, "Busy", &v, CMPI_boolean);
         },
         "instance root/qvq:Qx_Thing.Name=\"a\"\n"
         "  Busy [boolean] = true\n"
         "  Caption [string] = \"first\"\n"
         "  Name [string] = \"a\"\n"
         "  Values [string[]] = {\"x\",\"y\"}"},
        {"the path",
         [](CMPIInstance *i) { i->ft->setObjectPath(i, PathHolder("interop:Qx_Thing.Name=\"z\"").p); },
         "instance interop:Qx_Thing.Name=\"z\"\n"
         "  Caption [string] = \"first\"\n"
         "  Name [string] = \"a\"\n"
         "  Values [string[]] = {\"x\",\"y\"}"},
        {"an array element, through the property's data",
         [](CMPIInstance *i) {
             CMPIStatus rc{CMPI_RC_OK, nullptr};
             CMPIData d = i->ft->getProperty(i, "Values", &rc);
             d.value.array->ft->setElementAt(d.value.array, 1, chars("z"), CMPI_chars);
         },
         "instance root/qvq:Qx_Thing.Name=\"a\"\n"
         "  Caption [string] = \"first\"\n"
         "  Name [string] = \"a\"\n"
         "  Values [string[]] = {\"x\",\"z\"}"},
    };
    for (Case const &c : cases) {
        for (bool changeTheClone : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (changeTheClone ? " of the clone" : " of the source"));
            CMPIInstance *source = thing();
            CMPIInstance *copy = cloned(source);
            c.change(changeTheClone ? copy : source);
            EXPECT_EQ(cimhost::instanceText(changeTheClone ? copy : source), c.changed);
            EXPECT_EQ(cimhost::instanceText(changeTheClone ? source : copy), kThing);
            copy->ft->release(copy);
            source->ft->release(source);
        }
    }
}

TEST(SharedObjects, ArraysAndArgumentsChangedAfterACloneChangeAlone)
{
    CMPIArray *array = cimhost::newArray(2, CMPI_string);
    array->ft->setElementAt(array, 0, chars("x"), CMPI_chars);
    array->ft->setElementAt(array, 1, chars("y"), CMPI_chars);
    CMPIArray *arrayCopy = cloned(array);
    arrayCopy->ft->setElementAt(arrayCopy, 0, chars("w"), CMPI_chars);
    array->ft->setElementAt(array, 1, chars("z"), CMPI_chars);
    EXPECT_EQ(elementText(array, 0) + elementText(array, 1), "xz");
    EXPECT_EQ(elementText(arrayCopy, 0) + elementText(arrayCopy, 1), "wy");
    arrayCopy->ft->release(arrayCopy);
    array->ft->release(array);

    CMPIArgs *args = cimhost::newArgs();
    ASSERT_TRUE(cimhost::addArgText(args, "Level=uint16:7"));
    CMPIArgs *argsCopy = cloned(args);
    ASSERT_TRUE(cimhost::addArgText(argsCopy, "Level=uint16:8"));
    ASSERT_TRUE(cimhost::addArgText(args, "Name=string:n"));
    EXPECT_EQ(cimhost::argsText(args), "Level [uint16] = 7\nName [string] = \"n\"");
    EXPECT_EQ(cimhost::argsText(argsCopy), "Level [uint16] = 8");
    argsCopy->ft->release(argsCopy);
    args->ft->release(args);
}

TEST(SharedObjects, ACloneOutlivesItsSource)
{
    CMPIInstance *source = thing();
    CMPIInstance *copy = cloned(source);
    CMPIStatus rc{CMPI_RC_OK, nullptr};
    CMPIObjectPath *path = source->ft->getObjectPath(source, &rc);
    source->ft->release(source);
    EXPECT_EQ(cimhost::instanceText(copy), kThing);
    CMPIData name = copy->ft->getProperty(copy, "Name", &rc);
    EXPECT_EQ(charsOf(name.value.string), "a");
    copy->ft->release(copy);
    EXPECT_EQ(cimhost::pathText(path), "root/qvq:Qx_Thing.Name=\"a\"");
    EXPECT_EQ(charsOf(path->ft->getClassName(path, &rc)), "Qx_Thing");
    path->ft->release(path);
}

// What a getter gave stays readable after the object changed the part it
// came from, also once every other holder of that part is gone.
TEST(SharedObjects, WhatAGetterGaveOutlivesChangesUntilTheObjectGoes)
{
    CMPIStatus rc{CMPI_RC_OK, nullptr};
    PathHolder path("root/qvq:Qx_Thing.Name=\"a\"");
    CMPIString *ns = path.p->ft->getNameSpace(path.p, &rc);
    CMPIString *cls = path.p->ft->getClassName(path.p, &rc);
    CMPIString *keyName = nullptr;
    CMPIData key = path.p->ft->getKeyAt(path.p, 0, &keyName, &rc);
    CMPIObjectPath *other = cloned(path.p);
    path.p->ft->setNameSpace(path.p, "interop");
    path.p->ft->setClassName(path.p, "Qx_Other");
    path.p->ft->addKey(path.p, "Slot", chars("s"), CMPI_chars);
    other->ft->release(other);
    EXPECT_EQ(charsOf(ns), "root/qvq");
    EXPECT_EQ(charsOf(cls), "Qx_Thing");
    EXPECT_EQ(charsOf(keyName), "Name");
    EXPECT_EQ(charsOf(key.value.string), "a");
    EXPECT_EQ(cimhost::pathText(path.p), "interop:Qx_Other.Name=\"a\",Slot=\"s\"");

    CMPIInstance *inst = thing();
    CMPIData caption = inst->ft->getProperty(inst, "Caption", &rc);
    CMPIString *propName = nullptr;
    inst->ft->getPropertyAt(inst, 0, &propName, &rc);
    CMPIInstance *instCopy = cloned(inst);
    inst->ft->setProperty(inst, "Extra", chars("e"), CMPI_chars);
    instCopy->ft->release(instCopy);
    EXPECT_EQ(charsOf(caption.value.string), "first");
    EXPECT_EQ(charsOf(propName), "Name");
    inst->ft->release(inst);

    CMPIArray *array = cimhost::newArray(1, CMPI_string);
    array->ft->setElementAt(array, 0, chars("x"), CMPI_chars);
    CMPIData element = array->ft->getElementAt(array, 0, &rc);
    CMPIArray *arrayCopy = cloned(array);
    CMPIValue v{};
    v.uint8 = 0;
    EXPECT_EQ(array->ft->setElementAt(array, 0, &v, CMPI_uint8).rc, CMPI_RC_ERR_TYPE_MISMATCH);
    array->ft->setElementAt(array, 0, chars("y"), CMPI_chars);
    arrayCopy->ft->release(arrayCopy);
    EXPECT_EQ(charsOf(element.value.string), "x");
    EXPECT_EQ(elementText(array, 0), "y");
    array->ft->release(array);
}

TEST(SharedObjects, StringsAreTheCallersOwnAndNamesCompareWithoutCase)
{
    CMPIStatus rc{CMPI_RC_OK, nullptr};
    CMPIString *s = cimhost::newString("Text");
    CMPIString *copy = s->ft->clone(s, &rc);
    EXPECT_NE(copy, s);
    s->ft->release(s);
    EXPECT_EQ(charsOf(copy), "Text");
    copy->ft->release(copy);

    PathHolder path("root/qvq:Qx_Thing.Name=\"a\"");
    EXPECT_EQ(path.p->ft->getKey(path.p, "NAME", &rc).state & CMPI_notFound, 0);
    path.p->ft->getKey(path.p, "Nam", &rc);
    EXPECT_EQ(rc.rc, CMPI_RC_ERR_NOT_FOUND);
    path.p->ft->getKey(path.p, "Names", &rc);
    EXPECT_EQ(rc.rc, CMPI_RC_ERR_NOT_FOUND);
}

}  // namespace
