/*
 * The benchmark's yardstick: a plain net-snmp AgentX subagent, written the
 * way the library's own table modules are (a table_container table behind
 * a cache helper, a column switch over the row it is handed), serving N
 * rows of the running-software table's shape under any table OID.
 *
 *   bench_stock_subagent -x SOCKET -o TABLE_OID -n ROWS [-t CACHE_SECONDS]
 *
 * Row i is the process the benchmark's listing gives as line i: process ID
 * 2097152 + 7 i, the name "proc%05d" blank-padded to 30 octets (the width
 * of the listing's name column), path "/opt/bench/bin/proc%05d" and the
 * parameters "--instance %d -v". Not a test; it asserts nothing.
 */
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <net-snmp/agent/net-snmp-agent-includes.h>

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* One table row, allocated as a single block. oid_index must stay the first member, because the
   container compares rows by treating the row pointer as a netsnmp_index. Since oid_index.oids
   points at index in the same struct, a row must not be copied by plain assignment. */
typedef struct {
    netsnmp_index oid_index;
    oid index;
    char name[64];
    size_t name_len;
    oid id[2];
    size_t id_len;
    char path[128];
    size_t path_len;
    char params[128];
    size_t params_len;
    long type;
    long status;
} row_t;

static volatile sig_atomic_t keep_running = 1;
/* Set once from the command line before the agent starts, then read at each cache load. */
static long rows_wanted;

static void stop(int sig)
{
    (void)sig;
    keep_running = 0;
}

/* Called by CONTAINER_CLEAR for each row; one free is enough, as the row owns no other memory. */
static void row_free(void *row, void *context)
{
    (void)context;
    free(row);
}

/* Called by the cache helper when the table is needed and its cache is not valid. It rebuilds all
   rows into the container passed as magic, the same one the table helper searches; a negative
   result reports a failed load. */
static int cache_load(netsnmp_cache *cache, void *magic)
{
    netsnmp_container *container = (netsnmp_container *)magic;
    long i;
    (void)cache;
    for (i = 0; i < rows_wanted; ++i) {
        /* The macro returns zeroed memory, so id, which is never assigned, reads as the OID 0.0
           once id_len is 2. */
        row_t *r = SNMP_MALLOC_TYPEDEF(row_t);
        char name[32];
        if (r == NULL)
            return -1;
        /* Row 3 gets 2097152 + 21 = 2097173; the indexes are distinct and rise with i. */
        r->index = (oid)(2097152 + 7 * i);
        r->oid_index.len = 1;
        r->oid_index.oids = &r->index;
        snprintf(name, sizeof name, "proc%05ld", i);
        /* snprintf returns the length without the NUL: "proc00003" has 9 characters and is padded
           with 21 blanks, giving 30. The buffers here are larger than the longest text, so the
           returned lengths are also the stored ones. */
        r->name_len = (size_t)snprintf(r->name, sizeof r->name, "%-30s", name);
        r->id_len = 2;
        r->path_len = (size_t)snprintf(r->path, sizeof r->path, "/opt/bench/bin/proc%05ld", i);
        r->params_len = (size_t)snprintf(r->params, sizeof r->params, "--instance %ld -v", i);
        r->type = 4;
        r->status = 1;
        /* The container owns a row only once the insert has succeeded; a refused row is still ours
           to free. */
        if (CONTAINER_INSERT(container, r) != 0)
            free(r);
    }
    return 0;
}

/* The counterpart of cache_load: empties the container and frees its rows but keeps the container
   itself for the next load. */
static void cache_free(netsnmp_cache *cache, void *magic)
{
    (void)cache;
    CONTAINER_CLEAR((netsnmp_container *)magic, row_free, NULL);
}

/* Last in the handler chain: by now the helpers have parsed the column and index, filled the cache
   and found the row. A GETNEXT also arrives as MODE_GET, since the container helper has already
   moved the request to the next row. */
static int table_handler(netsnmp_mib_handler *handler, netsnmp_handler_registration *reginfo,
                         netsnmp_agent_request_info *reqinfo, netsnmp_request_info *requests)
{
    netsnmp_request_info *req;
    (void)handler;
    (void)reginfo;
    if (reqinfo->mode != MODE_GET)
        return SNMP_ERR_NOERROR;
    for (req = requests; req; req = req->next) {
        row_t *r;
        netsnmp_table_request_info *ti;
        if (req->processed)
            continue;
        r = (row_t *)netsnmp_container_table_extract_context(req);
        ti = netsnmp_extract_table_info(req);
        /* Without a row there is nothing to answer, and ASN_NULL leaves the varbind without a
           value. */
        if (r == NULL || ti == NULL) {
            snmp_set_var_typed_value(req->requestvb, ASN_NULL, NULL, 0);
            continue;
        }
        switch (ti->colnum) {
        case 1:
            snmp_set_var_typed_integer(req->requestvb, ASN_INTEGER, (long)r->index);
            break;
        case 2:
            snmp_set_var_typed_value(req->requestvb, ASN_OCTET_STR, (u_char *)r->name, r->name_len);
            break;
        case 3:
            /* The length is in bytes, not sub-identifiers: two of them take 16 bytes where an oid
               is 8 bytes wide. */
            snmp_set_var_typed_value(req->requestvb, ASN_OBJECT_ID, (u_char *)r->id,
                                     r->id_len * sizeof(oid));
            break;
        case 4:
            snmp_set_var_typed_value(req->requestvb, ASN_OCTET_STR, (u_char *)r->path, r->path_len);
            break;
        case 5:
            snmp_set_var_typed_value(req->requestvb, ASN_OCTET_STR, (u_char *)r->params,
                                     r->params_len);
            break;
        case 6:
            snmp_set_var_typed_integer(req->requestvb, ASN_INTEGER, r->type);
            break;
        case 7:
            snmp_set_var_typed_integer(req->requestvb, ASN_INTEGER, r->status);
            break;
        default:
            /* The registration limits columns to 1 to 7, so max_column and this switch must be
               changed together. */
            netsnmp_set_request_error(reqinfo, req, SNMP_NOSUCHOBJECT);
            break;
        }
    }
    return SNMP_ERR_NOERROR;
}

/* Each injected handler goes in front of those already there. The calls therefore run in reverse
   order: the table helper added by netsnmp_register_table parses the OID, the cache helper loads
   the rows, the container helper finds one, and table_handler answers. Injecting the cache before
   the container helper would make the lookup run ahead of the load. */
static int register_table(const oid *table_oid, size_t table_oid_len, int timeout)
{
    netsnmp_handler_registration *reg;
    netsnmp_table_registration_info *info;
    netsnmp_container *container;
    netsnmp_cache *cache;

    reg = netsnmp_create_handler_registration("benchTable", table_handler, table_oid,
                                              table_oid_len, HANDLER_CAN_RONLY);
    /* The names are tried from left to right, so table_container is used when no container type is
       registered as benchTable. */
    container = netsnmp_container_find("benchTable:table_container");
    info = SNMP_MALLOC_TYPEDEF(netsnmp_table_registration_info);
    if (reg == NULL || container == NULL || info == NULL)
        return -1;
    /* The list of index types ends with 0. A single INTEGER index matches the oid_index.len of 1
       in each row. */
    netsnmp_table_helper_add_indexes(info, ASN_INTEGER, 0);
    info->min_column = 1;
    info->max_column = 7;
    if (netsnmp_inject_handler(reg, netsnmp_container_table_handler_get(
                                        info, container, TABLE_CONTAINER_KEY_NETSNMP_INDEX)) !=
        SNMPERR_SUCCESS)
        return -1;
    cache = netsnmp_cache_create(timeout, cache_load, cache_free, table_oid, table_oid_len);
    if (cache == NULL)
        return -1;
    cache->flags = NETSNMP_CACHE_DONT_INVALIDATE_ON_SET;
    /* Handed to cache_load and cache_free as their magic argument, which ties both to the
       container being searched. */
    cache->magic = container;
    if (netsnmp_inject_handler(reg, netsnmp_cache_handler_get(cache)) != SNMPERR_SUCCESS)
        return -1;
    return netsnmp_register_table(reg, info) == MIB_REGISTERED_OK ? 0 : -1;
}

/* A numeric OID ("1.3.6.1..."); its length, 0 when it is not one. */
static size_t parse_oid(const char *text, oid *out)
{
    size_t n = 0;
    const char *p = text;
    if (*p == '.')
        ++p;
    while (*p != '\0' && n < MAX_OID_LEN) {
        char *end = NULL;
        unsigned long v = strtoul(p, &end, 10);
        /* Rejects an empty or non-numeric part: in "1..3" strtoul converts nothing at the second
           dot, so the result is 0. */
        if (end == p || (*end != '.' && *end != '\0'))
            return 0;
        out[n++] = (oid)v;
        p = *end == '.' ? end + 1 : end;
    }
    /* Text left over means the OID has more than MAX_OID_LEN parts, which also counts as invalid. */
    return *p == '\0' ? n : 0;
}

int main(int argc, char **argv)
{
    const char *socket_path = NULL, *oid_text = NULL;
    oid table_oid[MAX_OID_LEN];
    size_t table_oid_len;
    int timeout = 120, c;

    while ((c = getopt(argc, argv, "x:o:n:t:")) != -1) {
        switch (c) {
        case 'x': socket_path = optarg; break;
        case 'o': oid_text = optarg; break;
        case 'n': rows_wanted = strtol(optarg, NULL, 10); break;
        case 't': timeout = atoi(optarg); break;
        default: socket_path = NULL; break;
        }
    }
    if (socket_path == NULL || oid_text == NULL || rows_wanted < 0) {
        fprintf(stderr, "usage: %s -x SOCKET -o TABLE_OID -n ROWS [-t CACHE_SECONDS]\n", argv[0]);
        return 2;
    }

    snmp_enable_stderrlog();
    /* The role and the socket must be set before init_agent, which acts on them; otherwise the
       program would start as a master agent. */
    netsnmp_ds_set_boolean(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_ROLE, 1);
    netsnmp_ds_set_string(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_X_SOCKET, socket_path);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_PERSIST_STATE, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_LOAD_HOST_FILES, 1);
    table_oid_len = parse_oid(oid_text, table_oid);
    if (table_oid_len == 0) {
        fprintf(stderr, "%s: bad OID %s\n", argv[0], oid_text);
        return 2;
    }
    /* The order of the library's example subagent: the table is registered
     * between init_agent and init_snmp, and goes to the master as soon as
     * the session is open. */
    init_agent("benchstock");
    if (register_table(table_oid, table_oid_len, timeout) != 0) {
        fprintf(stderr, "%s: could not register the table\n", argv[0]);
        return 1;
    }
    init_snmp("benchstock");

    signal(SIGTERM, stop);
    signal(SIGINT, stop);
    /* The argument 1 makes the call block until there is something to do; a signal interrupts that
       wait. */
    while (keep_running)
        if (agent_check_and_process(1) < 0)
            break;
    snmp_shutdown("benchstock");
    return 0;
}
