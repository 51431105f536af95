// The CMPI operations every layer of a provider chain overrides, in slot
// order (Logged provider, autostart and perfmon decorators).
#pragma once

// A class that expands this declares an override for each operation and must then define them all,
// or it will not link. The override keyword makes the compiler check each signature against the
// bases, so a changed interface gives an error instead of a new function that nobody calls. There
// is no access specifier inside, so the functions take the access of the section where the macro
// stands. This header includes nothing, so the CMPI types must be known before the expansion.
// Lines are joined before comments are removed: a // comment inside the list would swallow
// everything after it.
#define NRX_PROVIDER_CHAIN_OPERATIONS                                                           \
    void enumInstanceNames(CmpiCpp::CmpiContext const &ctx, CmpiCpp::CmpiObjectPath const &path, \
                           CmpiCpp::CmpiObjectPathResult &result) override;                      \
    void enumInstances(CmpiCpp::CmpiContext const &ctx, CmpiCpp::CmpiObjectPath const &path,     \
                       char const **properties, CmpiCpp::CmpiInstanceResult &result) override;   \
    void getInstance(CmpiCpp::CmpiContext const &ctx, CmpiCpp::CmpiObjectPath const &path,       \
                     char const **properties, CmpiCpp::CmpiInstanceResult &result) override;     \
    void createInstance(CmpiCpp::CmpiContext const &ctx, CmpiCpp::CmpiObjectPath const &path,    \
                        CmpiCpp::CmpiInstance const &instance,                                   \
                        CmpiCpp::CmpiObjectPathResult &result) override;                         \
    void modifyInstance(CmpiCpp::CmpiContext const &ctx, CmpiCpp::CmpiObjectPath const &path,    \
                        CmpiCpp::CmpiInstance const &instance, char const **properties) override; \
    void deleteInstance(CmpiCpp::CmpiContext const &ctx, CmpiCpp::CmpiObjectPath const &path)    \
        override;                                                                                \
    void execQuery(CmpiCpp::CmpiContext const &ctx, CmpiCpp::CmpiObjectPath const &path,         \
                   std::string const &query, std::string const &language,                      \
                   CmpiCpp::CmpiObjectPathResult &result) override;                              \
    CMPIBroker const *getBroker() override;                                                      \
    int unloadOK(CmpiCpp::CmpiContext const &ctx) override;                                      \
    void cleanup(CmpiCpp::CmpiContext const &ctx, bool terminating) override;                    \
    void invokeMethod(CmpiCpp::CmpiContext const &ctx, CmpiCpp::CmpiObjectPath const &path,      \
                      CmpiCpp::CmpiName const &methodName, CmpiCpp::CmpiArgs const &in,          \
                      CmpiCpp::CmpiMethodResult &result) override;                               \
    void associators(CmpiCpp::CmpiContext const &ctx, CmpiCpp::CmpiObjectPath const &path,       \
                     CmpiCpp::CmpiName const &assocClass, CmpiCpp::CmpiName const &resultClass,  \
                     CmpiCpp::CmpiName const &role, CmpiCpp::CmpiName const &resultRole,         \
                     char const **properties, CmpiCpp::CmpiInstanceResult &result) override;     \
    void associatorNames(CmpiCpp::CmpiContext const &ctx, CmpiCpp::CmpiObjectPath const &path,   \
                         CmpiCpp::CmpiName const &assocClass,                                    \
                         CmpiCpp::CmpiName const &resultClass, CmpiCpp::CmpiName const &role,    \
                         CmpiCpp::CmpiName const &resultRole,                                    \
                         CmpiCpp::CmpiObjectPathResult &result) override;                        \
    void references(CmpiCpp::CmpiContext const &ctx, CmpiCpp::CmpiObjectPath const &path,        \
                    CmpiCpp::CmpiName const &resultClass, CmpiCpp::CmpiName const &role,         \
                    char const **properties, CmpiCpp::CmpiInstanceResult &result) override;      \
    void referenceNames(CmpiCpp::CmpiContext const &ctx, CmpiCpp::CmpiObjectPath const &path,    \
                        CmpiCpp::CmpiName const &resultClass, CmpiCpp::CmpiName const &role,     \
                        CmpiCpp::CmpiObjectPathResult &result) override;                         \
    void authorizeFilter(CmpiCpp::CmpiContext const &ctx, _CMPISelectExp const *filter,          \
                         std::string const &className, CmpiCpp::CmpiObjectPath const &path,      \
                         std::string const &user) override;                                      \
    void mustPoll(CmpiCpp::CmpiContext const &ctx, _CMPISelectExp const *filter,                 \
                  std::string const &className, CmpiCpp::CmpiObjectPath const &path) override;   \
    void activateFilter(CmpiCpp::CmpiContext const &ctx, _CMPISelectExp const *filter,           \
                        std::string const &className, CmpiCpp::CmpiObjectPath const &path,       \
                        bool last) override;                                                     \
    void deactivateFilter(CmpiCpp::CmpiContext const &ctx, _CMPISelectExp const *filter,         \
                          std::string const &className, CmpiCpp::CmpiObjectPath const &path,     \
                          bool last) override;                                                   \
    void enableIndications(CmpiCpp::CmpiContext const &ctx) override;                            \
    void disableIndications(CmpiCpp::CmpiContext const &ctx) override;

// The base list that goes with the operations above. It stands after the colon of the class head
// and ends without a comma, so further bases can follow after one. The interfaces are public
// because dynamic_cast, on which asInstanceProvider() and its siblings rely, does not reach a
// non-public base. A class with these bases passes all four casts, so a successful cast on such a
// layer says nothing about the kinds that the layer below it has. CmpiProvider is a virtual base:
// its constructor is run by the most derived class, not by a layer in between.
#define NRX_PROVIDER_CHAIN_BASES                                                          \
    public CmpiCpp::CmpiInstanceProvider, public CmpiCpp::CmpiMethodProvider,             \
        public CmpiCpp::CmpiAssociationProvider, public CmpiCpp::CmpiIndicationProvider, \
        public virtual CmpiCpp::CmpiProvider
