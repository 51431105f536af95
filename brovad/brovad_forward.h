// brovad's forward mode: the AgentX master address of the local agent.
// It listens on the Unix stream socket /var/agentx/bmc; for every client it
// forks a child that opens a channel device of its own, greets the
// management processor (the real AgentX master) with a hello, and copies
// AgentX PDUs both ways until either side goes away: what the client writes
// goes to the processor in channel packets, what the processor sends goes
// to the client.
#pragma once

inline constexpr char BROVA_FORWARD_SOCKET[] = "/var/agentx/bmc";

// The server; never returns (the process ends with status 1).
[[noreturn]] void brovad_forward();

// The hello on the channel with the current service number: 0 accepted,
// -1 not.
int do_hello_fwd(int fd);
// The goodbye: 0 answered, -1 on failure, or the short result of a failed
// write.
int go_bye_fwd(int fd);
// One channel packet to the client: 1 relayed, 0 nothing to relay (a log
// message), -1 the connection must end.
int proxy_bmc(int bmc, int sock);
// One read of the client to the channel: 1 relayed or nothing read, -1 the
// connection must end (an AgentX Close is forwarded first).
int proxy_socket(int sock, int bmc);
