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

// CMPI takes a CMPI_chars value as the text pointer itself, passed where the CMPIValue pointer
// goes. The result therefore belongs only in calls that also name the type CMPI_chars; reading it
// as a union would interpret the letters of the text as a value.
CMPIValue const *chars(char const *text) { return reinterpret_cast<CMPIValue const *>(text); }

// A null string reads as "<null>", so a getter that gave nothing fails a comparison instead of
// crashing the test. The characters are copied into the result, which stays usable after the
// CMPIString is released.
std::string charsOf(CMPIString const *s)
{
    CMPIStatus rc{CMPI_RC_OK, nullptr};
    return s ? s->ft->getCharPtr(s, &rc) : "<null>";
}

// Serves paths, instances, arrays and arguments alike, since each is cloned through its own
// function table. The caller owns the result and has to release it. The status is dropped, so
// callers judge the clone by its content.
template <class T>
T *cloned(T const *object)
{
    CMPIStatus rc{CMPI_RC_OK, nullptr};
    return object->ft->clone(object, &rc);
}

// Fit for arrays of strings only, because value.string is read without a look at the element's
// type. An index the getter refuses gives "<missing>", which no test expects, so it shows as a
// difference.
std::string elementText(CMPIArray const *a, CMPICount i)
{
    CMPIStatus rc{CMPI_RC_OK, nullptr};
    CMPIData d = a->ft->getElementAt(a, i, &rc);
    return rc.rc == CMPI_RC_OK ? charsOf(d.value.string) : "<missing>";
}

// An instance of a thing with a text key, a text and an array of texts.
CMPIInstance *thing()
{
    // The holder ends with this function while the instance lives on and still prints this path,
    // so the instance must not depend on the holder's path.
    PathHolder path("root/qvq:Qx_Thing.Name=\"a\"");
    CMPIInstance *inst = cimhost::newInstance(path.p);
    // The order of these calls counts: getPropertyAt numbers the properties as they were set, so a
    // later test expects Name at index 0, while instanceText sorts them and prints Caption first.
    inst->ft->setProperty(inst, "Name", chars("a"), CMPI_chars);
    inst->ft->setProperty(inst, "Caption", chars("first"), CMPI_chars);
    CMPIArray *values = cimhost::newArray(2, CMPI_string);
    values->ft->setElementAt(values, 0, chars("x"), CMPI_chars);
    values->ft->setElementAt(values, 1, chars("y"), CMPI_chars);
    CMPIValue v{};
    v.array = values;
    inst->ft->setProperty(inst, "Values", &v, CMPI_stringA);
    // The property keeps a clone of the array, so the local one is still owned here and would leak
    // without this release.
    values->ft->release(values);
    return inst;
}

// What instanceText gives for an unchanged thing(). Tests compare the untouched side with it, so
// an edit to thing() needs the same edit here and in the changed texts below.
std::string const kThing = "instance root/qvq:Qx_Thing.Name=\"a\"\n"
                           "  Caption [string] = \"first\"\n"
                           "  Name [string] = \"a\"\n"
                           "  Values [string[]] = {\"x\",\"y\"}";

// The text of a path of the link class with its reference key added:
// that key sorts first.
std::string withAntecedent(std::string text, char const *ns = "root/qvq")
{
    // The key goes right behind the first dot, which ends the class name:
    // root/qvq:Qx_Link.Name="a" becomes
    // root/qvq:Qx_Link.Antecedent="root/qvq:Qx_Thing.Name="p"",Name="a". The inner quotes are bare
    // because pathText prints them so. The text must have a key and no earlier dot; without a dot
    // the position wraps to 0 and the key lands in front.
    return text.insert(text.find('.') + 1,
                       std::string("Antecedent=\"") + ns + ":Qx_Thing.Name=\"p\"\",");
}

// Each change made to the clone or to the source, of a path holding only
// texts and of one holding a reference too.
TEST(SharedObjects, APathChangedAfterACloneChangesAloneWhicheverSideChanges)
{
    // Each case names a change and the full path text expected of the side that made it. The last
    // one gives the key as "name" and still expects Name="b": key names match without regard to
    // case, the value is replaced and the first spelling stays.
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
             // The number has to sit in the union member that the type CMPI_uint16 names. It
             // prints without quotes, as Slot=7, where a text key would be quoted.
             CMPIValue v{};
             v.uint16 = 7;
             p->ft->addKey(p, "Slot", &v, CMPI_uint16);
         },
         "root/qvq:Qx_Link.Name=\"a\",Slot=7"},
        {"a key given again",
         [](CMPIObjectPath *p) { p->ft->addKey(p, "name", chars("b"), CMPI_chars); },
         "root/qvq:Qx_Link.Name=\"b\""},
    };
    // Five changes, each with and without a reference and on either side, make 20 rounds. The
    // trace names the round in a failure.
    for (bool withReference : {false, true}) {
        for (Case const &c : cases) {
            for (bool changeTheClone : {true, false}) {
                SCOPED_TRACE(std::string(c.what) + (changeTheClone ? " of the clone" : " of the source") +
                             (withReference ? ", with a reference" : ""));
                // Built anew in each round, because half of the rounds change the source itself.
                PathHolder source("root/qvq:Qx_Link.Name=\"a\"");
                PathHolder parent("root/qvq:Qx_Thing.Name=\"p\"");
                CMPIValue ref{};
                ref.ref = parent.p;
                if (withReference)
                    source.p->ft->addKey(source.p, "Antecedent", &ref, CMPI_ref);
                // The clone is taken after the reference key is added and before the change, so
                // both sides hold the same parts when one of them is changed.
                CMPIObjectPath *copy = cloned(source.p);
                c.change(changeTheClone ? copy : source.p);
                // The added key keeps its own namespace in every case. With the source moved to
                // interop the expected text is
                // interop:Qx_Link.Antecedent="root/qvq:Qx_Thing.Name="p"",Name="a", so a change of
                // the outer path must not reach into its reference.
                std::string const changed = withReference ? withAntecedent(c.changed) : c.changed;
                std::string const original = withReference
                                                 ? withAntecedent("root/qvq:Qx_Link.Name=\"a\"")
                                                 : "root/qvq:Qx_Link.Name=\"a\"";
                // Both sides are read after the change: the first check shows that the change took
                // effect, the second that it stayed on its side.
                EXPECT_EQ(cimhost::pathText(changeTheClone ? copy : source.p), changed);
                EXPECT_EQ(cimhost::pathText(changeTheClone ? source.p : copy), original);
                copy->ft->release(copy);
            }
        }
    }
}

CMPIStatus const kRefused{CMPI_RC_ERR_FAILED, nullptr};

// Compares the codes alone; a message that comes with a refusal does not matter to these tests.
bool sameRc(CMPIStatus const &a, CMPIStatus const &b) { return a.rc == b.rc; }

// What a list holds of a reference, an instance, an array or arguments is
// that list's own clone, shared by the clones of its holder: every setter
// of it refuses, so nothing changed through a getter's data shows in
// another holder. A clone of it is the caller's and changes as any other.
TEST(SharedObjects, NestedObjectsRefuseChangesAndTheirClonesChange)
{
    CMPIStatus rc{CMPI_RC_OK, nullptr};
    std::string const link = withAntecedent("root/qvq:Qx_Link.Name=\"a\"");
    {
        SCOPED_TRACE("a reference key of a path");
        PathHolder source("root/qvq:Qx_Link.Name=\"a\"");
        PathHolder parent("root/qvq:Qx_Thing.Name=\"p\"");
        // Has a host and a namespace that differ from those of the reference, so either of the two
        // copying setters would leave a visible trace if it were let through.
        PathHolder elsewhere("//box/interop:Qx_Thing");
        CMPIValue v{};
        v.ref = parent.p;
        source.p->ft->addKey(source.p, "Antecedent", &v, CMPI_ref);
        CMPIObjectPath *copy = cloned(source.p);
        // This path belongs to source and is not released here. It is fetched after the clone was
        // made, when source and copy both hold the reference.
        CMPIObjectPath *ref = source.p->ft->getKey(source.p, "Antecedent", &rc).value.ref;
        CMPIValue seven{};
        seven.uint16 = 7;
        // The setters capture by reference, so ref, seven and elsewhere have to live until the
        // loop below has called them.
        std::function<CMPIStatus()> const setters[] = {
            [&] { return ref->ft->setNameSpace(ref, "interop"); },
            [&] { return ref->ft->setHostname(ref, "box"); },
            [&] { return ref->ft->setClassName(ref, "Qx_Other"); },
            [&] { return ref->ft->addKey(ref, "Slot", &seven, CMPI_uint16); },
            [&] { return ref->ft->addKey(ref, "Name", chars("q"), CMPI_chars); },
            [&] { return ref->ft->setNameSpaceFromObjectPath(ref, elsewhere.p); },
            [&] { return ref->ft->setHostAndNameSpaceFromObjectPath(ref, elsewhere.p); },
        };
        for (auto const &set : setters)
            EXPECT_TRUE(sameRc(set(), kRefused));
        // A setter could report a refusal and still have written something, so the texts of the
        // reference and of both holders are compared as well.
        EXPECT_EQ(cimhost::pathText(ref), "root/qvq:Qx_Thing.Name=\"p\"");
        EXPECT_EQ(cimhost::pathText(source.p), link);
        EXPECT_EQ(cimhost::pathText(copy), link);

        // The clone is held by no list, so the same kinds of setter now succeed. Both changes add
        // up to interop:Qx_Thing.Name="p",Slot=7, while the two holders keep printing the old
        // reference.
        CMPIObjectPath *mine = cloned(ref);
        EXPECT_EQ(mine->ft->setNameSpace(mine, "interop").rc, CMPI_RC_OK);
        EXPECT_EQ(mine->ft->addKey(mine, "Slot", &seven, CMPI_uint16).rc, CMPI_RC_OK);
        EXPECT_EQ(cimhost::pathText(mine), "interop:Qx_Thing.Name=\"p\",Slot=7");
        EXPECT_EQ(cimhost::pathText(source.p), link);
        EXPECT_EQ(cimhost::pathText(copy), link);
        mine->ft->release(mine);
        copy->ft->release(copy);
    }
    {
        SCOPED_TRACE("an array property and an instance property of an instance");
        CMPIInstance *source = thing();
        CMPIInstance *part = thing();
        CMPIValue v{};
        v.inst = part;
        source->ft->setProperty(source, "Part", &v, CMPI_instance);
        part->ft->release(part);
        CMPIInstance *copy = cloned(source);
        // Taken once, after cloning, as the text that source and copy must both still give at the
        // end of this block.
        std::string const text = cimhost::instanceText(source);
        // A nested instance prints as one line with its path only. A changed Caption inside Part
        // would not show in this text, which is why inner is also read by itself below.
        ASSERT_EQ(text, "instance root/qvq:Qx_Thing.Name=\"a\"\n"
                        "  Caption [string] = \"first\"\n"
                        "  Name [string] = \"a\"\n"
                        "  Part [instance] = instance of root/qvq:Qx_Thing.Name=\"a\"\n"
                        "  Values [string[]] = {\"x\",\"y\"}");

        CMPIArray *values = source->ft->getProperty(source, "Values", &rc).value.array;
        EXPECT_TRUE(sameRc(values->ft->setElementAt(values, 1, chars("z"), CMPI_chars), kRefused));
        EXPECT_EQ(elementText(values, 1), "y");
        // Element 1 of the clone goes from y to z. That source and copy still hold y is seen at
        // the end of the block, where their texts must show {"x","y"}.
        CMPIArray *myValues = cloned(values);
        EXPECT_EQ(myValues->ft->setElementAt(myValues, 1, chars("z"), CMPI_chars).rc, CMPI_RC_OK);
        EXPECT_EQ(elementText(myValues, 1), "z");
        myValues->ft->release(myValues);

        CMPIInstance *inner = source->ft->getProperty(source, "Part", &rc).value.inst;
        PathHolder other("interop:Qx_Thing.Name=\"z\"");
        // Covers a property that exists, one that would be new, the path, the variant with an
        // origin and the filter. The filter is refused even though both of its lists are null.
        std::function<CMPIStatus()> const setters[] = {
            [&] { return inner->ft->setProperty(inner, "Caption", chars("second"), CMPI_chars); },
            [&] { return inner->ft->setProperty(inner, "Busy", chars("yes"), CMPI_chars); },
            [&] { return inner->ft->setObjectPath(inner, other.p); },
            [&] {
                return inner->ft->setPropertyWithOrigin(inner, "Caption", chars("second"),
                                                        CMPI_chars, "Qx_Thing");
            },
            [&] { return inner->ft->setPropertyFilter(inner, nullptr, nullptr); },
        };
        for (auto const &set : setters)
            EXPECT_TRUE(sameRc(set(), kRefused));
        // Part was built by thing(), so its untouched text is the common constant.
        EXPECT_EQ(cimhost::instanceText(inner), kThing);
        CMPIInstance *mine = cloned(inner);
        EXPECT_EQ(mine->ft->setProperty(mine, "Caption", chars("second"), CMPI_chars).rc,
                  CMPI_RC_OK);
        EXPECT_EQ(mine->ft->setObjectPath(mine, other.p).rc, CMPI_RC_OK);
        // Setting the path leaves the properties alone: the path now says Name="z" while the
        // property Name is still "a". The two are separate values and are not kept in step.
        EXPECT_EQ(cimhost::instanceText(mine), "instance interop:Qx_Thing.Name=\"z\"\n"
                                               "  Caption [string] = \"second\"\n"
                                               "  Name [string] = \"a\"\n"
                                               "  Values [string[]] = {\"x\",\"y\"}");
        mine->ft->release(mine);

        EXPECT_EQ(cimhost::instanceText(source), text);
        EXPECT_EQ(cimhost::instanceText(copy), text);
        // The array and the instance fetched above belong to source, so it is released only after
        // their last use.
        copy->ft->release(copy);
        source->ft->release(source);
    }
    {
        SCOPED_TRACE("arguments held by arguments");
        CMPIArgs *innerArgs = cimhost::newArgs();
        // The text form is name=type:value. A refused text would make the later comparisons
        // meaningless, so the test stops here in that case.
        ASSERT_TRUE(cimhost::addArgText(innerArgs, "Level=uint16:7"));
        CMPIArgs *source = cimhost::newArgs();
        CMPIValue v{};
        v.args = innerArgs;
        source->ft->addArg(source, "Inner", &v, CMPI_args);
        innerArgs->ft->release(innerArgs);
        CMPIArgs *copy = cloned(source);
        CMPIArgs *inner = source->ft->getArg(source, "Inner", &rc).value.args;
        // The refused call would have changed both the type and the value of Level, from uint16 7
        // to the text x.
        EXPECT_TRUE(sameRc(inner->ft->addArg(inner, "Level", chars("x"), CMPI_chars), kRefused));
        EXPECT_EQ(cimhost::argsText(inner), "Level [uint16] = 7");
        CMPIArgs *mine = cloned(inner);
        // Adding a name that is already there replaces its value, so the clone ends with one Level
        // of 8 and not with two entries.
        ASSERT_TRUE(cimhost::addArgText(mine, "Level=uint16:8"));
        EXPECT_EQ(cimhost::argsText(mine), "Level [uint16] = 8");
        mine->ft->release(mine);
        // Read through the other holder, to show that the 8 written to the caller's clone did not
        // reach the arguments that source and copy hold.
        CMPIArgs *copied = copy->ft->getArg(copy, "Inner", &rc).value.args;
        EXPECT_EQ(cimhost::argsText(copied), "Level [uint16] = 7");
        copy->ft->release(copy);
        source->ft->release(source);
    }
}

TEST(SharedObjects, AnInstanceChangedAfterACloneChangesAlone)
{
    // As with keys, CAPTION replaces the value of Caption and keeps its first spelling. In the
    // path case the temporary holder lives only until the end of the setObjectPath statement, yet
    // the path is printed afterwards, so the instance must keep what it needs of it.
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
             // Busy is set last but expected first, because the properties are printed in the
             // order of their names.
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
    };
    for (Case const &c : cases) {
        for (bool changeTheClone : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (changeTheClone ? " of the clone" : " of the source"));
            // Three changes on two sides give six rounds, each starting from a new thing() so that
            // no earlier change remains.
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
    // Both sides change, in different elements: the clone turns x into w, then the source turns y
    // into z. One store for both would read "wz" twice; separate ones read "xz" and "wy".
    arrayCopy->ft->setElementAt(arrayCopy, 0, chars("w"), CMPI_chars);
    array->ft->setElementAt(array, 1, chars("z"), CMPI_chars);
    EXPECT_EQ(elementText(array, 0) + elementText(array, 1), "xz");
    EXPECT_EQ(elementText(arrayCopy, 0) + elementText(arrayCopy, 1), "wy");
    arrayCopy->ft->release(arrayCopy);
    array->ft->release(array);

    CMPIArgs *args = cimhost::newArgs();
    ASSERT_TRUE(cimhost::addArgText(args, "Level=uint16:7"));
    CMPIArgs *argsCopy = cloned(args);
    // The clone replaces a value first and the source adds an entry afterwards, so the source has
    // to stay writable once its clone has gone its own way.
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
    // The path from getObjectPath is the caller's own and needs its own release. It is read at the
    // end, when both the source and the clone are gone.
    CMPIObjectPath *path = source->ft->getObjectPath(source, &rc);
    source->ft->release(source);
    EXPECT_EQ(cimhost::instanceText(copy), kThing);
    CMPIData name = copy->ft->getProperty(copy, "Name", &rc);
    // The string belongs to copy and therefore has to be read before copy is released.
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
    // From here the clone shares the parts from which the four values above were handed out. The
    // changes below move path.p off them, and releasing the clone removes their other holder, so
    // path.p itself must keep them readable.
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
    // Index 0 is Name, the first property set, and not Caption, which comes first in the printed
    // text.
    inst->ft->getPropertyAt(inst, 0, &propName, &rc);
    CMPIInstance *instCopy = cloned(inst);
    // A property is added while the clone shares the list, so the source has to part from it. The
    // value and the name fetched before must survive that.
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
    // An array of strings refuses a uint8 element. The refusal must leave the array usable, as the
    // next call stores "y".
    EXPECT_EQ(array->ft->setElementAt(array, 0, &v, CMPI_uint8).rc, CMPI_RC_ERR_TYPE_MISMATCH);
    array->ft->setElementAt(array, 0, chars("y"), CMPI_chars);
    arrayCopy->ft->release(arrayCopy);
    // The element fetched earlier still reads "x" although its slot now holds "y": what was handed
    // out is not overwritten in place.
    EXPECT_EQ(charsOf(element.value.string), "x");
    EXPECT_EQ(elementText(array, 0), "y");
    array->ft->release(array);
}

TEST(SharedObjects, StringsAreTheCallersOwnAndNamesCompareWithoutCase)
{
    CMPIStatus rc{CMPI_RC_OK, nullptr};
    CMPIString *s = cimhost::newString("Text");
    CMPIString *copy = s->ft->clone(s, &rc);
    // Two distinct objects, each with its own release; one object returned twice would be gone
    // after the release of s.
    EXPECT_NE(copy, s);
    s->ft->release(s);
    EXPECT_EQ(charsOf(copy), "Text");
    copy->ft->release(copy);

    PathHolder path("root/qvq:Qx_Thing.Name=\"a\"");
    EXPECT_EQ(path.p->ft->getKey(path.p, "NAME", &rc).state & CMPI_notFound, 0);
    // "Nam" is a prefix of the key Name and "Names" extends it. Both have to miss, so a comparison
    // that stops at the end of the shorter name would fail here.
    path.p->ft->getKey(path.p, "Nam", &rc);
    EXPECT_EQ(rc.rc, CMPI_RC_ERR_NOT_FOUND);
    path.p->ft->getKey(path.p, "Names", &rc);
    EXPECT_EQ(rc.rc, CMPI_RC_ERR_NOT_FOUND);
}

}  // namespace
