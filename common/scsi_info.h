// Health data read straight from a disk through the SCSI generic
// pass-through (scsi_passthru.h): SATA disks with ATA PASS-THROUGH (16)
// (device statistics, IDENTIFY DEVICE, SMART and SCT logs), SAS disks with
// INQUIRY and LOG SENSE (serial number, temperatures, wear, power-on time).
//
// Every operation sends one command and decodes only the bytes the device
// reported back (transfer length minus residue); whatever lies beyond reads
// as zero. Each takes `fd`, a disk node opened by the caller (read-write or
// read-only, non-blocking, through scsi_passthru().open_node), except
// get_unit_sn, which opens the node itself. Returned buffers are malloc'd
// and freed by the caller. Nothing here logs or keeps state; a call blocks
// for up to its time-out (20 or 60 seconds).
#pragma once

#include <cstddef>

// Device statistics log (04h) page `log`: a 512-byte copy, or NULL when the
// call fails.
unsigned char *get_sata_log(int fd, int log);
unsigned char *get_sata_temp(int fd);     // page 05h, temperature statistics
unsigned char *get_sata_statlog(int fd);  // page 01h, general statistics
unsigned char *get_sata_ssdlog(int fd);   // page 07h, solid state device statistics
// Current and maximum operating temperature of a page-05h copy (0x80, no
// value, gives 0; so does a NULL copy).
int sata_parse_current(unsigned char *Temperature);
int sata_parse_mcot(unsigned char *Temperature);
// Power-on hours (page 01h); -1 when the page cannot be read.
int get_sata_pwron(int fd);
// Percentage of endurance used (page 07h); 255 when the page cannot be read.
int get_sata_ssd_wear(int fd);
// SMART RETURN STATUS: 1 healthy, 0 not, -1 when the call fails or the
// sense key is above 1.
int get_sata_health(int fd);
// The IDENTIFY DEVICE firmware revision: 8 characters and a NUL, or NULL.
unsigned char *get_sata_DiskRev(int fd);
// Asks for the SCT temperature history table; the outcome is not examined.
void setup_sata_sct_data(int fd);
// The SCT data transfer log (E1h), 512 bytes; NULL when the call fails or
// the sense key is above 1.
char *get_sata_sct_data(int fd);
// The SCT status log (E0h), 512 bytes; NULL when the call fails.
char *get_sata_sct_stat(int fd);

// The unit serial number (INQUIRY page 80h) of the disk node `pOsName`,
// leading blanks skipped, trailing ones kept, copied into `pSerial` cut to
// `serial_size` - 1 characters and terminated. 0 on success; 1 when the node
// does not open, the call fails, the reply is not page 80h, the serial is
// empty or all blanks, or there is no buffer.
int get_unit_sn(const char *pOsName, char *pSerial, std::size_t serial_size);

// Temperature of the informational exceptions page (2Fh); -1 when the call
// fails or the page is not valid.
int get_unit_temp(int fd);
// The temperature page (0Dh): a copy of its header and of as much of the
// page as its length byte announces (byte 3 + 4 bytes), or NULL.
unsigned char *get_sas_temp(int fd);
// Current and reference temperature of a page-0Dh copy; 0 when the
// parameter is not the expected one or lies beyond the copy.
int sas_parse_current(unsigned char *Temperature);
int sas_parse_mcot(unsigned char *Temperature);
// Percentage used (page 11h): -1 when the call fails, 255 when the page is
// not valid.
int get_sas_ssd_wear(int fd);
// Power-on hours (page 15h): -1 when the call fails or the page is not 15h.
int get_sas_pwron(int fd);

// The wear status the disk tables serve for a percentage of endurance
// used: 2 up to 94, 4 from 95 to 97, 5 for 98 and 99, 6 from 100.
int disk_wear_status(unsigned percent_used);
