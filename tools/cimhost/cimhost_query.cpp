// The WQL the test server evaluates itself; see cimhost.h.
#include "cimhost.h"

#include <cctype>
#include <cstdlib>
#include <memory>
#include <utility>

namespace cimhost {

namespace {

// Text tokens hold the characters between the quotes without the quotes themselves, so the kind
// alone tells 'TRUE' in quotes from the bare word TRUE.
struct Token {
    enum class Kind { Word, Text, Number, Operator, Open, Close, Star, End } kind;
    std::string text;
};

// Splits the query into words, quoted texts, numbers, comparison operators,
// parentheses and "*". False with a reason on a character it cannot take.
bool tokenize(std::string const &query, std::vector<Token> &out, std::string &error)
{
    std::size_t i = 0;
    while (i < query.size()) {
        // The character tests of <cctype> are undefined for negative values, which a plain char
        // can have for bytes above 127, hence the cast.
        unsigned char const c = static_cast<unsigned char>(query[i]);
        if (std::isspace(c)) {
            ++i;
        } else if (std::isalpha(c) || c == '_') {
            std::size_t j = i;
            while (j < query.size() &&
                   (std::isalnum(static_cast<unsigned char>(query[j])) || query[j] == '_'))
                ++j;
            out.push_back({Token::Kind::Word, query.substr(i, j - i)});
            i = j;
        } else if (std::isdigit(c) || ((c == '-' || c == '+') && i + 1 < query.size() &&
                                       std::isdigit(static_cast<unsigned char>(query[i + 1])))) {
            std::size_t j = i + 1;
            while (j < query.size() && std::isdigit(static_cast<unsigned char>(query[j])))
                ++j;
            out.push_back({Token::Kind::Number, query.substr(i, j - i)});
            i = j;
        } else if (c == '"' || c == '\'') {
            // Only the same quote character closes the text, so "it's" in double quotes is one
            // token. There is no escape character: a backslash is kept as it stands.
            std::size_t const end = query.find(static_cast<char>(c), i + 1);
            if (end == std::string::npos) {
                error = "a text without its closing quote";
                return false;
            }
            out.push_back({Token::Kind::Text, query.substr(i + 1, end - i - 1)});
            i = end + 1;
        } else if (c == '(' || c == ')' || c == '*') {
            out.push_back({c == '(' ? Token::Kind::Open : c == ')' ? Token::Kind::Close
                                                                    : Token::Kind::Star,
                           std::string(1, static_cast<char>(c))});
            ++i;
        } else if (c == '=' || c == '<' || c == '>' || c == '!') {
            std::string op(1, static_cast<char>(c));
            if (i + 1 < query.size() && (query[i + 1] == '=' || (c == '<' && query[i + 1] == '>')))
                op += query[i + 1];
            if (op == "!") {
                error = "unknown operator !";
                return false;
            }
            out.push_back({Token::Kind::Operator, op});
            i += op.size();
        } else {
            error = std::string("unexpected character ") + static_cast<char>(c);
            return false;
        }
    }
    // The parser reads its current token without checking for an empty list, so the list must
    // always finish with this End token, even for an empty query.
    out.push_back({Token::Kind::End, ""});
    return true;
}

// The value of an instance property as a number, a text or a boolean.
struct Operand {
    enum class Kind { None, Number, Text, Boolean } kind = Kind::None;
    long long number = 0;
    std::string text;
};

// Reduces the CMPI types handled here to three comparable kinds. Null or missing properties and
// types not listed, such as arrays, stay None, a kind no parsed literal has, so a comparison with
// them is false.
Operand operandOf(CMPIData const &d)
{
    Operand o;
    if (d.state & (CMPI_nullValue | CMPI_notFound))
        return o;
    switch (d.type) {
    case CMPI_boolean: o.kind = Operand::Kind::Boolean; o.number = d.value.boolean ? 1 : 0; break;
    case CMPI_uint8: o.kind = Operand::Kind::Number; o.number = d.value.uint8; break;
    case CMPI_uint16: o.kind = Operand::Kind::Number; o.number = d.value.uint16; break;
    case CMPI_uint32: o.kind = Operand::Kind::Number; o.number = d.value.uint32; break;
    case CMPI_uint64:
        o.kind = Operand::Kind::Number;
        o.number = static_cast<long long>(d.value.uint64);
        break;
    case CMPI_sint8: o.kind = Operand::Kind::Number; o.number = d.value.sint8; break;
    case CMPI_sint16: o.kind = Operand::Kind::Number; o.number = d.value.sint16; break;
    case CMPI_sint32: o.kind = Operand::Kind::Number; o.number = d.value.sint32; break;
    case CMPI_sint64: o.kind = Operand::Kind::Number; o.number = d.value.sint64; break;
    case CMPI_string:
        o.kind = Operand::Kind::Text;
        o.text = stringText(d.value.string);
        break;
    case CMPI_chars:
        o.kind = Operand::Kind::Text;
        // Building a std::string from a null pointer is undefined, so a null chars value counts as
        // empty text.
        o.text = d.value.chars ? d.value.chars : "";
        break;
    default: break;
    }
    return o;
}

}  // namespace

// One node of the condition: a comparison, or NOT, AND, OR of nodes.
struct Query::Node {
    // Compare uses property, op and literal and has no children. Not uses left only, while And and
    // Or need both children, which holds() follows without a null check.
    enum class Kind { Compare, Not, And, Or } kind;
    std::string property, op;
    Operand literal;
    std::unique_ptr<Node> left, right;

    bool holds(CMPIInstance const *instance) const
    {
        switch (kind) {
        // This is two-valued logic: a comparison on a null property is false, so NOT over it is
        // true. Without a Size, "Size <> 1" fails but "NOT Size = 1" holds.
        case Kind::Not: return !left->holds(instance);
        case Kind::And: return left->holds(instance) && right->holds(instance);
        case Kind::Or: return left->holds(instance) || right->holds(instance);
        case Kind::Compare: break;
        }
        CMPIStatus rc{CMPI_RC_OK, nullptr};
        Operand const value = operandOf(instance->ft->getProperty(instance, property.c_str(), &rc));
        // Kinds are never converted into each other. A text property compared with the number 5 is
        // false for every operator, "<>" included.
        if (rc.rc != CMPI_RC_OK || value.kind != literal.kind)
            return false;
        // Both branches reduce to the sign of order, so the operators below serve all kinds. The
        // value 7 against the literal 10 gives -1, and "<", "<=" and "<>" hold. Texts compare by
        // character and case, and FALSE sorts before TRUE as 0 before 1.
        int order = 0;
        if (value.kind == Operand::Kind::Text)
            order = value.text.compare(literal.text);
        else
            order = value.number < literal.number ? -1 : value.number > literal.number ? 1 : 0;
        if (op == "=")
            return order == 0;
        if (op == "<>" || op == "!=")
            return order != 0;
        if (op == "<")
            return order < 0;
        if (op == "<=")
            return order <= 0;
        if (op == ">")
            return order > 0;
        return order >= 0;  // ">="
    }
};

namespace {

// Recursive descent over the token list, with one method for each level of precedence. A null node
// means failure and is passed straight up, with the reason left in the caller's error string.
class Parser {
public:
    Parser(std::vector<Token> tokens, std::string &error)
        : tokens_(std::move(tokens)), error_(error)
    {
    }

    // or := and {OR and}; and := unary {AND unary}; unary := NOT unary |
    // ( or ) | property op literal.
    std::unique_ptr<Query::Node> condition() { return either(); }
    bool atEnd() const { return peek().kind == Token::Kind::End; }
    Token const &peek() const { return tokens_[at_]; }
    // Never steps past the End token: with five tokens at_ stops at 4, and further calls return
    // End again. Callers can therefore take several tokens in a row and check each kind
    // afterwards.
    Token const &take() { return tokens_[at_ < tokens_.size() - 1 ? at_++ : at_]; }
    // Consumes the token only when it matches, so a caller can try a keyword and go on with
    // something else. A quoted text is never taken as a keyword.
    bool takeWord(char const *word)
    {
        if (peek().kind != Token::Kind::Word || !sameNoCase(peek().text, word))
            return false;
        ++at_;
        return true;
    }
    // The nullptr_t result converts to an empty node pointer, so a method can report and return in
    // one statement. Only the first reason is kept, which requires the error string to be empty
    // when parsing starts.
    std::nullptr_t fail(std::string const &why)
    {
        if (error_.empty())
            error_ = why;
        return nullptr;
    }

private:
    std::unique_ptr<Query::Node> joined(Query::Node::Kind kind, std::unique_ptr<Query::Node> left,
                                        std::unique_ptr<Query::Node> right)
    {
        auto node = std::make_unique<Query::Node>();
        node->kind = kind;
        node->left = std::move(left);
        node->right = std::move(right);
        return node;
    }
    // `next` joined by `word` into nodes of `kind`, left to right.
    std::unique_ptr<Query::Node> chain(char const *word, Query::Node::Kind kind,
                                       std::unique_ptr<Query::Node> (Parser::*next)())
    {
        std::unique_ptr<Query::Node> left = (this->*next)();
        while (left && takeWord(word)) {
            std::unique_ptr<Query::Node> right = (this->*next)();
            if (!right)
                return nullptr;
            left = joined(kind, std::move(left), std::move(right));
        }
        return left;
    }
    // OR is the outer level and asks both() for its operands, so AND binds tighter: "a OR b AND c"
    // is read as a OR (b AND c).
    std::unique_ptr<Query::Node> either() { return chain("OR", Query::Node::Kind::Or, &Parser::both); }
    std::unique_ptr<Query::Node> both() { return chain("AND", Query::Node::Kind::And, &Parser::unary); }
    std::unique_ptr<Query::Node> unary()
    {
        // A bound on NOT and parentheses, so that no text runs the stack out.
        if (depth_ >= kMaxDepth)
            return fail("the condition is nested too deeply");
        ++depth_;
        std::unique_ptr<Query::Node> node = nested();
        // Nothing returns between the two counter changes, so depth_ counts open levels only and
        // the operands of a long AND chain do not add up.
        --depth_;
        return node;
    }
    std::unique_ptr<Query::Node> nested()
    {
        if (takeWord("NOT")) {
            // NOT takes a single unary, so "NOT a AND b" means (NOT a) AND b. Going through
            // unary() also makes repeated NOTs count towards the depth limit.
            std::unique_ptr<Query::Node> inner = unary();
            return inner ? joined(Query::Node::Kind::Not, std::move(inner), nullptr) : nullptr;
        }
        if (peek().kind == Token::Kind::Open) {
            take();
            std::unique_ptr<Query::Node> inner = either();
            if (!inner)
                return nullptr;
            if (take().kind != Token::Kind::Close)
                return fail("a ( without its )");
            // Parentheses leave no node of their own; their grouping lives on in the shape of the
            // tree.
            return inner;
        }
        return comparison();
    }
    std::unique_ptr<Query::Node> comparison()
    {
        // The property must stand on the left: "5 < Size" is refused here because 5 is not a word.
        Token const property = take();
        if (property.kind != Token::Kind::Word)
            return fail("a property name expected");
        Token const op = take();
        if (op.kind != Token::Kind::Operator)
            return fail("a comparison expected after " + property.text);
        Token const literal = take();
        auto node = std::make_unique<Query::Node>();
        node->kind = Query::Node::Kind::Compare;
        node->property = property.text;
        node->op = op.text;
        if (literal.kind == Token::Kind::Text) {
            node->literal.kind = Operand::Kind::Text;
            node->literal.text = literal.text;
        } else if (literal.kind == Token::Kind::Number) {
            node->literal.kind = Operand::Kind::Number;
            // Base 10 is fixed, so 010 means ten. strtoll clamps a number outside the long long
            // range to the nearest limit.
            node->literal.number = std::strtoll(literal.text.c_str(), nullptr, 10);
        } else if (literal.kind == Token::Kind::Word &&
                   (sameNoCase(literal.text, "TRUE") || sameNoCase(literal.text, "FALSE"))) {
            node->literal.kind = Operand::Kind::Boolean;
            node->literal.number = sameNoCase(literal.text, "TRUE") ? 1 : 0;
        } else {
            return fail("a value expected after " + property.text + " " + op.text);
        }
        return node;
    }

    // The comparison itself takes one level, so 63 parentheses around it still parse and 64 are
    // refused.
    static constexpr int kMaxDepth = 64;

    std::vector<Token> tokens_;
    std::size_t at_ = 0;
    int depth_ = 0;
    std::string &error_;
};

}  // namespace

// The special members are defined below Query::Node because destroying a unique_ptr to it needs
// the complete type.
Query::Query() = default;
Query::~Query() = default;
Query::Query(Query &&) noexcept = default;
Query &Query::operator=(Query &&) noexcept = default;

// The result is built in a local Query and moved to out at the very end, so a failed parse leaves
// out as it was.
bool Query::parse(std::string const &text, Query &out, std::string &error)
{
    // Parser::fail() writes only into an empty string, so a reason left from an earlier call would
    // hide the new one.
    error.clear();
    std::vector<Token> tokens;
    if (!tokenize(text, tokens, error))
        return false;
    Parser p(std::move(tokens), error);
    if (!p.takeWord("SELECT") || p.take().kind != Token::Kind::Star || !p.takeWord("FROM")) {
        error = "expected: SELECT * FROM <class> [WHERE <condition>]";
        return false;
    }
    Token const cls = p.take();
    if (cls.kind != Token::Kind::Word) {
        error = "a class name expected after FROM";
        return false;
    }
    Query q;
    q.className_ = cls.text;
    if (p.takeWord("WHERE")) {
        q.where_ = p.condition();
        // The parser has already put its reason into error.
        if (!q.where_)
            return false;
    }
    // The condition stops at the first token it cannot use, so leftovers must be caught here:
    // "WHERE a = 1 b" reports "unexpected b".
    if (!p.atEnd()) {
        error = "unexpected " + p.peek().text;
        return false;
    }
    out = std::move(q);
    return true;
}

// Without a WHERE clause every non-null instance matches. The class name is not compared here, so
// choosing instances of the right class is up to the caller.
bool Query::matches(CMPIInstance const *instance) const
{
    return instance && (!where_ || where_->holds(instance));
}

}  // namespace cimhost
