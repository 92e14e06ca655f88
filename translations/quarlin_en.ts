<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>Command</name>
    <message>
        <source>Usage: quarlin-decode [--quiet] [-o DIR] [--repair] [--unpack] FILE...
Decodes the yEnc sections of each text FILE, in order, into files next to it.
A FILE of - or /dev/stdin reads the standard input, and /dev/fd/N descriptor N;
their files go into the current folder.
Prints one line per section: its output file, then ok or what is wrong; and
&quot;FILE: no yEnc data&quot; for a FILE that has none. Then checks the files written
against the PAR2 recovery sets beside them, a line per file of a set, and puts
a decoded file whose set names it otherwise under the set&apos;s name.

  -q, --quiet    print only what is wrong
  -o, --output-dir=DIR
                 write the files into the folder DIR instead
      --repair   repair the damaged files of a set that can mend them all
      --unpack   extract each archive set (RAR, 7z, zip, tar, .001 ...) whose volumes
                 the run wrote and are all sound, into a new folder named after it
      --unpack-dir=DIR
                 make those folders in DIR instead of beside each set
      --password-file=FILE
                 the password of an encrypted archive is the first line of FILE;
                 without it, a terminal is asked, with the typing hidden
      --remove-archives
                 remove a set&apos;s volumes and recovery files once it is extracted
  -h, --help     print this help
      --version  print the version
  --             take every argument after it as a FILE

Options may come after the FILEs; short ones may be joined (-qo DIR, -oDIR), and
long ones shortened while no other begins the same way (--out=DIR).

Exit status: 0 when every section checked out or carried nothing to check, or its file was
verified or repaired by its recovery set, and with --unpack every set was extracted; 1 when
data is damaged or missing, or a set could not be extracted whole; 2 when a FILE could not
be decoded (the others still are).
</source>
        <translation>Usage: quarlin-decode [--quiet] [-o DIR] [--repair] [--unpack] FILE...
Decodes the yEnc sections of each text FILE, in order, into files next to it.
A FILE of - or /dev/stdin reads the standard input, and /dev/fd/N descriptor N;
their files go into the current folder.
Prints one line per section: its output file, then ok or what is wrong; and
&quot;FILE: no yEnc data&quot; for a FILE that has none. Then checks the files written
against the PAR2 recovery sets beside them, a line per file of a set, and puts
a decoded file whose set names it otherwise under the set&apos;s name.

  -q, --quiet    print only what is wrong
  -o, --output-dir=DIR
                 write the files into the folder DIR instead
      --repair   repair the damaged files of a set that can mend them all
      --unpack   extract each archive set (RAR, 7z, zip, tar, .001 ...) whose volumes
                 the run wrote and are all sound, into a new folder named after it
      --unpack-dir=DIR
                 make those folders in DIR instead of beside each set
      --password-file=FILE
                 the password of an encrypted archive is the first line of FILE;
                 without it, a terminal is asked, with the typing hidden
      --remove-archives
                 remove a set&apos;s volumes and recovery files once it is extracted
  -h, --help     print this help
      --version  print the version
  --             take every argument after it as a FILE

Options may come after the FILEs; short ones may be joined (-qo DIR, -oDIR), and
long ones shortened while no other begins the same way (--out=DIR).

Exit status: 0 when every section checked out or carried nothing to check, or its file was
verified or repaired by its recovery set, and with --unpack every set was extracted; 1 when
data is damaged or missing, or a set could not be extracted whole; 2 when a FILE could not
be decoded (the others still are).
</translation>
    </message>
    <message>
        <source>cannot write to the standard output</source>
        <translation>cannot write to the standard output</translation>
    </message>
    <message>
        <source>option --unpack-dir needs a folder</source>
        <translation>option --unpack-dir needs a folder</translation>
    </message>
    <message>
        <source>option --password-file needs a file</source>
        <translation>option --password-file needs a file</translation>
    </message>
    <message>
        <source>option --output-dir needs a folder</source>
        <translation>option --output-dir needs a folder</translation>
    </message>
    <message>
        <source>option -o needs a folder</source>
        <translation>option -o needs a folder</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>unknown option %1</translation>
    </message>
    <message>
        <source>option --%1 takes no value</source>
        <translation>option --%1 takes no value</translation>
    </message>
    <message>
        <source>cannot use %1 as the output folder: %2</source>
        <translation>cannot use %1 as the output folder: %2</translation>
    </message>
    <message>
        <source>cannot use %1 as the folder to unpack into: %2</source>
        <translation>cannot use %1 as the folder to unpack into: %2</translation>
    </message>
    <message>
        <source>it is empty</source>
        <translation>it is empty</translation>
    </message>
    <message>
        <source>cannot read the password from %1: %2</source>
        <translation>cannot read the password from %1: %2</translation>
    </message>
    <message>
        <source>%1: no yEnc data</source>
        <translation>%1: no yEnc data</translation>
    </message>
    <message>
        <source>The password was wrong. Password for %1: </source>
        <translation>The password was wrong. Password for %1: </translation>
    </message>
    <message>
        <source>Password for %1: </source>
        <translation>Password for %1: </translation>
    </message>
</context>
<context>
    <name>Report</name>
    <message>
        <source>more than %1 part of at most %2 bytes hold</source>
        <translation>more than %1 part of at most %2 bytes hold</translation>
    </message>
    <message>
        <source>more than %1 parts of at most %2 bytes hold</source>
        <translation>more than %1 parts of at most %2 bytes hold</translation>
    </message>
    <message>
        <source>%1–%2</source>
        <translation>%1–%2</translation>
    </message>
    <message>
        <source>byte %1 of %2 is missing</source>
        <translation>byte %1 of %2 is missing</translation>
    </message>
    <message>
        <source>bytes %1 of %2 are missing</source>
        <translation>bytes %1 of %2 are missing</translation>
    </message>
    <message>
        <source>part %1 of %2</source>
        <translation>part %1 of %2</translation>
    </message>
    <message>
        <source>parts %1 of %2</source>
        <translation>parts %1 of %2</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <translation>%1 and %2</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>%1 and %2 more</source>
        <translation>%1 and %2 more</translation>
    </message>
    <message>
        <source>the trailer is missing: the article is cut off</source>
        <translation>the trailer is missing: the article is cut off</translation>
    </message>
    <message>
        <source>the trailer&apos;s size %1 is unreadable</source>
        <translation>the trailer&apos;s size %1 is unreadable</translation>
    </message>
    <message>
        <source>size is %1 bytes, the trailer says %2</source>
        <translation>size is %1 bytes, the trailer says %2</translation>
    </message>
    <message>
        <source>the trailer&apos;s CRC-32 %1 is unreadable</source>
        <translation>the trailer&apos;s CRC-32 %1 is unreadable</translation>
    </message>
    <message>
        <source>CRC-32 is %1, the trailer says %2</source>
        <translation>CRC-32 is %1, the trailer says %2</translation>
    </message>
    <message>
        <source>the trailer&apos;s CRC-32 of the whole file %1 is unreadable</source>
        <translation>the trailer&apos;s CRC-32 of the whole file %1 is unreadable</translation>
    </message>
    <message>
        <source>the part line&apos;s end %1 is unreadable</source>
        <translation>the part line&apos;s end %1 is unreadable</translation>
    </message>
    <message>
        <source>it ends at byte %1, the part line says %2</source>
        <translation>it ends at byte %1, the part line says %2</translation>
    </message>
    <message>
        <source>size is %1 bytes, the header says %2</source>
        <translation>size is %1 bytes, the header says %2</translation>
    </message>
    <message>
        <source>size is %1 bytes, %2</source>
        <translation>size is %1 bytes, %2</translation>
    </message>
    <message>
        <source>CRC-32 of the whole file is %1, the trailer says %2</source>
        <translation>CRC-32 of the whole file is %1, the trailer says %2</translation>
    </message>
    <message>
        <source>the declared size of %1 bytes could not be reserved on the disk; the file holds the %2 byte written</source>
        <translation>the declared size of %1 bytes could not be reserved on the disk; the file holds the %2 byte written</translation>
    </message>
    <message>
        <source>the declared size of %1 bytes could not be reserved on the disk; the file holds the %2 bytes written</source>
        <translation>the declared size of %1 bytes could not be reserved on the disk; the file holds the %2 bytes written</translation>
    </message>
    <message>
        <source>the name %1 cannot be a file&apos;s; written as %2</source>
        <translation>the name %1 cannot be a file&apos;s; written as %2</translation>
    </message>
    <message>
        <source>the name %1 is too long for a file; written as %2</source>
        <translation>the name %1 is too long for a file; written as %2</translation>
    </message>
    <message>
        <source>%1 already exists; written as %2</source>
        <translation>%1 already exists; written as %2</translation>
    </message>
    <message>
        <source>it replaces another copy the file held</source>
        <translation>it replaces another copy the file held</translation>
    </message>
    <message>
        <source>it replaces the damaged copy from %1</source>
        <translation>it replaces the damaged copy from %1</translation>
    </message>
    <message>
        <source>not written: the file holds a sound copy of these bytes</source>
        <translation>not written: the file holds a sound copy of these bytes</translation>
    </message>
    <message>
        <source>NNTP dot-stuffing was undone (raw capture)</source>
        <translation>NNTP dot-stuffing was undone (raw capture)</translation>
    </message>
    <message>
        <source>written with NNTP&apos;s dots taken off, unproven: as they stand, its lines would write over bytes past its end</source>
        <translation>written with NNTP&apos;s dots taken off, unproven: as they stand, its lines would write over bytes past its end</translation>
    </message>
    <message>
        <source>%1, part %2</source>
        <translation>%1, part %2</translation>
    </message>
    <message>
        <source>%1, from %2</source>
        <translation>%1, from %2</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>ok</translation>
    </message>
    <message>
        <source>%1; %2</source>
        <translation>%1; %2</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>recovery set %1</source>
        <translation>recovery set %1</translation>
    </message>
    <message>
        <source>%1 cannot be used: %2</source>
        <translation>%1 cannot be used: %2</translation>
    </message>
    <message>
        <source>the packet at offset %1 is cut off by the end of the file; it is not used</source>
        <translation>the packet at offset %1 is cut off by the end of the file; it is not used</translation>
    </message>
    <message>
        <source>the packet at offset %1 is longer than the rest of the file; it is not used</source>
        <translation>the packet at offset %1 is longer than the rest of the file; it is not used</translation>
    </message>
    <message>
        <source>the packet at offset %1 has a length that is not a multiple of 4 of at least 64 bytes; it is not used</source>
        <translation>the packet at offset %1 has a length that is not a multiple of 4 of at least 64 bytes; it is not used</translation>
    </message>
    <message>
        <source>the packet at offset %1 is longer than any such packet can be; it is not used</source>
        <translation>the packet at offset %1 is longer than any such packet can be; it is not used</translation>
    </message>
    <message>
        <source>the packet at offset %1 does not match its MD5; it is not used</source>
        <translation>the packet at offset %1 does not match its MD5; it is not used</translation>
    </message>
    <message>
        <source>%1 damaged packets in all</source>
        <translation>%1 damaged packets in all</translation>
    </message>
    <message>
        <source>its main packet is missing</source>
        <translation>its main packet is missing</translation>
    </message>
    <message>
        <source>its main packet does not give the set&apos;s ID</source>
        <translation>its main packet does not give the set&apos;s ID</translation>
    </message>
    <message>
        <source>its main packet has a wrong length</source>
        <translation>its main packet has a wrong length</translation>
    </message>
    <message>
        <source>its slice size %1 is not a multiple of 4 from 4 to %2</source>
        <translation>its slice size %1 is not a multiple of 4 from 4 to %2</translation>
    </message>
    <message>
        <source>its main packet lists fewer files than it counts</source>
        <translation>its main packet lists fewer files than it counts</translation>
    </message>
    <message>
        <source>its main packet lists a file twice</source>
        <translation>its main packet lists a file twice</translation>
    </message>
    <message>
        <source>the description of its file %1 is missing</source>
        <translation>the description of its file %1 is missing</translation>
    </message>
    <message>
        <source>a file description is too short</source>
        <translation>a file description is too short</translation>
    </message>
    <message>
        <source>a file description does not give its file&apos;s ID</source>
        <translation>a file description does not give its file&apos;s ID</translation>
    </message>
    <message>
        <source>it names a file %1 that would not stay in its folder</source>
        <translation>it names a file %1 that would not stay in its folder</translation>
    </message>
    <message>
        <source>it names the file %1 twice</source>
        <translation>it names the file %1 twice</translation>
    </message>
    <message>
        <source>it gives %1 the impossible length %2</source>
        <translation>it gives %1 the impossible length %2</translation>
    </message>
    <message>
        <source>it has more than %1 input slices</source>
        <translation>it has more than %1 input slices</translation>
    </message>
    <message>
        <source>another set names the same files</source>
        <translation>another set names the same files</translation>
    </message>
    <message>
        <source>slice checksums for a file it does not list; not used</source>
        <translation>slice checksums for a file it does not list; not used</translation>
    </message>
    <message>
        <source>a description for a file it does not list; not used</source>
        <translation>a description for a file it does not list; not used</translation>
    </message>
    <message>
        <source>the description of its unprotected file %1 is missing; it is not checked</source>
        <translation>the description of its unprotected file %1 is missing; it is not checked</translation>
    </message>
    <message>
        <source>the slice checksums of %1 do not fit its length; it is checked whole</source>
        <translation>the slice checksums of %1 do not fit its length; it is checked whole</translation>
    </message>
    <message>
        <source>the slice checksums of %1 are missing; it is checked whole</source>
        <translation>the slice checksums of %1 are missing; it is checked whole</translation>
    </message>
    <message>
        <source>a recovery slice is not as long as its slice size; not used</source>
        <translation>a recovery slice is not as long as its slice size; not used</translation>
    </message>
    <message>
        <source>the recovery exponent %1 is out of range; not used</source>
        <translation>the recovery exponent %1 is out of range; not used</translation>
    </message>
    <message>
        <source>the recovery exponent %1 comes more than once; one is used</source>
        <translation>the recovery exponent %1 comes more than once; one is used</translation>
    </message>
    <message>
        <source>the folder holds %1 recovery sets; each is checked on its own</source>
        <translation>the folder holds %1 recovery sets; each is checked on its own</translation>
    </message>
    <message>
        <source>no recovery set found</source>
        <translation>no recovery set found</translation>
    </message>
    <message>
        <source>%1 of %2 slices damaged</source>
        <translation>%1 of %2 slices damaged</translation>
    </message>
    <message>
        <source>missing</source>
        <translation>missing</translation>
    </message>
    <message>
        <source>does not match its MD5</source>
        <translation>does not match its MD5</translation>
    </message>
    <message>
        <source>found as %1, %2</source>
        <translation>found as %1, %2</translation>
    </message>
    <message>
        <source>%1, %2 bytes long instead of %3</source>
        <translation>%1, %2 bytes long instead of %3</translation>
    </message>
    <message>
        <source>complete</source>
        <translation>complete</translation>
    </message>
    <message>
        <source>found as %1, complete, and renamed back</source>
        <translation>found as %1, complete, and renamed back</translation>
    </message>
    <message>
        <source>found as %1, complete, but not renamed back, as a file of its name came</source>
        <translation>found as %1, complete, but not renamed back, as a file of its name came</translation>
    </message>
    <message>
        <source>found as %1, complete</source>
        <translation>found as %1, complete</translation>
    </message>
    <message>
        <source>%1; the set does not protect it, so it cannot be repaired</source>
        <translation>%1; the set does not protect it, so it cannot be repaired</translation>
    </message>
    <message>
        <source>%1; these recovery slices cannot rebuild it</source>
        <translation>%1; these recovery slices cannot rebuild it</translation>
    </message>
    <message>
        <source>%1; repaired, but a file %2 came meanwhile and was left as it was</source>
        <translation>%1; repaired, but a file %2 came meanwhile and was left as it was</translation>
    </message>
    <message>
        <source>%1; the repaired file did not match its MD5, so %2 was left as it was</source>
        <translation>%1; the repaired file did not match its MD5, so %2 was left as it was</translation>
    </message>
    <message>
        <source>%1: repaired</source>
        <translation>%1: repaired</translation>
    </message>
    <message>
        <source>%1, %2 recovery slice found</source>
        <translation>%1, %2 recovery slice found</translation>
    </message>
    <message>
        <source>%1, %2 recovery slices found</source>
        <translation>%1, %2 recovery slices found</translation>
    </message>
    <message>
        <source>needs %1 more recovery slice</source>
        <translation>needs %1 more recovery slice</translation>
    </message>
    <message>
        <source>needs %1 more recovery slices</source>
        <translation>needs %1 more recovery slices</translation>
    </message>
    <message>
        <source>more than the %1 slices one repair can rebuild</source>
        <translation>more than the %1 slices one repair can rebuild</translation>
    </message>
    <message>
        <source>%1: all %2 files complete</source>
        <translation>%1: all %2 files complete</translation>
    </message>
    <message>
        <source>%1: every file found, not every one in place</source>
        <translation>%1: every file found, not every one in place</translation>
    </message>
    <message>
        <source>can be repaired</source>
        <translation>can be repaired</translation>
    </message>
    <message>
        <source>these recovery slices cannot rebuild the damage</source>
        <translation>these recovery slices cannot rebuild the damage</translation>
    </message>
    <message>
        <source>repaired</source>
        <translation>repaired</translation>
    </message>
    <message>
        <source>not every file could be repaired</source>
        <translation>not every file could be repaired</translation>
    </message>
    <message>
        <source>%1: %2: %3</source>
        <translation>%1: %2: %3</translation>
    </message>
    <message>
        <source>%1: verified by its recovery set</source>
        <translation>%1: verified by its recovery set</translation>
    </message>
    <message>
        <source>%1: found as %2, complete: can be renamed back</source>
        <translation>%1: found as %2, complete: can be renamed back</translation>
    </message>
    <message>
        <source>%1: removed, the same as %2</source>
        <translation>%1: removed, the same as %2</translation>
    </message>
    <message>
        <source>%1: renamed to %2</source>
        <translation>%1: renamed to %2</translation>
    </message>
    <message>
        <source>%1: %2 leaves the folder; not extracted</source>
        <translation>%1: %2 leaves the folder; not extracted</translation>
    </message>
    <message>
        <source>%1: %2 is an absolute path; not extracted</source>
        <translation>%1: %2 is an absolute path; not extracted</translation>
    </message>
    <message>
        <source>%1: %2 has no name; not extracted</source>
        <translation>%1: %2 has no name; not extracted</translation>
    </message>
    <message>
        <source>%1: %2 is a device; not extracted</source>
        <translation>%1: %2 is a device; not extracted</translation>
    </message>
    <message>
        <source>%1: %2 is a FIFO; not extracted</source>
        <translation>%1: %2 is a FIFO; not extracted</translation>
    </message>
    <message>
        <source>%1: %2 is a socket; not extracted</source>
        <translation>%1: %2 is a socket; not extracted</translation>
    </message>
    <message>
        <source>%1: %2 is of a type Quarlin does not know; not extracted</source>
        <translation>%1: %2 is of a type Quarlin does not know; not extracted</translation>
    </message>
    <message>
        <source>%1: %2 is a symbolic link to %3, which may lead out of the folder; not extracted</source>
        <translation>%1: %2 is a symbolic link to %3, which may lead out of the folder; not extracted</translation>
    </message>
    <message>
        <source>%1: %2 is a hard link to %3, which was not extracted; not extracted</source>
        <translation>%1: %2 is a hard link to %3, which was not extracted; not extracted</translation>
    </message>
    <message>
        <source>%1: %2 goes through %3, a symbolic link; not extracted</source>
        <translation>%1: %2 goes through %3, a symbolic link; not extracted</translation>
    </message>
    <message>
        <source>%1: %2 goes through %3, which is not a folder; not extracted</source>
        <translation>%1: %2 goes through %3, which is not a folder; not extracted</translation>
    </message>
    <message>
        <source>%1: %2 is already extracted as a folder; not extracted</source>
        <translation>%1: %2 is already extracted as a folder; not extracted</translation>
    </message>
    <message>
        <source>%1: %2 is already extracted, not as a folder; not extracted</source>
        <translation>%1: %2 is already extracted, not as a folder; not extracted</translation>
    </message>
    <message>
        <source>%1: an entry&apos;s name cannot be read; not extracted</source>
        <translation>%1: an entry&apos;s name cannot be read; not extracted</translation>
    </message>
    <message>
        <source>%1: %2 was setuid; extracted without it</source>
        <translation>%1: %2 was setuid; extracted without it</translation>
    </message>
    <message>
        <source>%1: %2 was setgid; extracted without it</source>
        <translation>%1: %2 was setgid; extracted without it</translation>
    </message>
    <message>
        <source>%1: %2 was setuid and setgid; extracted without them</source>
        <translation>%1: %2 was setuid and setgid; extracted without them</translation>
    </message>
    <message>
        <source>%1: no volume to extract</source>
        <translation>%1: no volume to extract</translation>
    </message>
    <message>
        <source>%1: encrypted; Quarlin cannot unpack it</source>
        <translation>%1: encrypted; Quarlin cannot unpack it</translation>
    </message>
    <message>
        <source>%1: encrypted, and no password given opens it</source>
        <translation>%1: encrypted, and no password given opens it</translation>
    </message>
    <message>
        <source>%1 is damaged: repair first</source>
        <translation>%1 is damaged: repair first</translation>
    </message>
    <message>
        <source>%1 is missing: repair first</source>
        <translation>%1 is missing: repair first</translation>
    </message>
    <message>
        <source>%1: not extracted: stopped at your request</source>
        <translation>%1: not extracted: stopped at your request</translation>
    </message>
    <message>
        <source>%1: the archives were kept, as not every entry was extracted</source>
        <translation>%1: the archives were kept, as not every entry was extracted</translation>
    </message>
    <message>
        <source>%1: the archives and their recovery files were removed</source>
        <translation>%1: the archives and their recovery files were removed</translation>
    </message>
    <message>
        <source>%1: the name %2 cannot be a file&apos;s; extracted as %3</source>
        <translation>%1: the name %2 cannot be a file&apos;s; extracted as %3</translation>
    </message>
    <message>
        <source>%1: the name %2 is too long for a file; extracted as %3</source>
        <translation>%1: the name %2 is too long for a file; extracted as %3</translation>
    </message>
    <message>
        <source>%1: %2 would take %3 bytes, more than %4 times the archive&apos;s size; stopped</source>
        <translation>%1: %2 would take %3 bytes, more than %4 times the archive&apos;s size; stopped</translation>
    </message>
    <message>
        <source>%1: %2 would take more than %3 bytes, %4 times the archive&apos;s size; stopped</source>
        <translation>%1: %2 would take more than %3 bytes, %4 times the archive&apos;s size; stopped</translation>
    </message>
    <message>
        <source>%1: %2 needs %3 bytes, and the disk has %4 free; stopped</source>
        <translation>%1: %2 needs %3 bytes, and the disk has %4 free; stopped</translation>
    </message>
    <message>
        <source>%1: %2 needs %3 bytes, more than a file can hold on this disk; stopped</source>
        <translation>%1: %2 needs %3 bytes, more than a file can hold on this disk; stopped</translation>
    </message>
    <message>
        <source>%1: cannot write %2: %3; nothing extracted</source>
        <translation>%1: cannot write %2: %3; nothing extracted</translation>
    </message>
    <message>
        <source>%1: the archive cannot be read; nothing extracted</source>
        <translation>%1: the archive cannot be read; nothing extracted</translation>
    </message>
    <message>
        <source>%1: %2; nothing extracted</source>
        <translation>%1: %2; nothing extracted</translation>
    </message>
    <message>
        <source>%1: a volume cannot be read: %2; nothing extracted</source>
        <translation>%1: a volume cannot be read: %2; nothing extracted</translation>
    </message>
    <message>
        <source>%1: cannot read a volume: %2; nothing extracted</source>
        <translation>%1: cannot read a volume: %2; nothing extracted</translation>
    </message>
    <message>
        <source>%1: %2 cannot be read: %3; nothing extracted</source>
        <translation>%1: %2 cannot be read: %3; nothing extracted</translation>
    </message>
    <message>
        <source>%1: %2 cannot be read: it is not a regular file; nothing extracted</source>
        <translation>%1: %2 cannot be read: it is not a regular file; nothing extracted</translation>
    </message>
    <message>
        <source>%1: cannot make a folder in %2: %3</source>
        <translation>%1: cannot make a folder in %2: %3</translation>
    </message>
    <message>
        <source>%1: %2 more volumes are missing</source>
        <translation>%1: %2 more volumes are missing</translation>
    </message>
    <message>
        <source>%1: %2 file extracted in %3</source>
        <translation>%1: %2 file extracted in %3</translation>
    </message>
    <message>
        <source>%1: %2 files extracted in %3</source>
        <translation>%1: %2 files extracted in %3</translation>
    </message>
    <message>
        <source>%1: could not remove %2: %3</source>
        <translation>%1: could not remove %2: %3</translation>
    </message>
    <message>
        <source>it is a directory</source>
        <translation>it is a directory</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>it is not a regular file</translation>
    </message>
    <message>
        <source>it is in use by another program</source>
        <translation>it is in use by another program</translation>
    </message>
    <message>
        <source>it is a symbolic link</source>
        <translation>it is a symbolic link</translation>
    </message>
    <message>
        <source>the name is empty</source>
        <translation>the name is empty</translation>
    </message>
    <message>
        <source>it is the input file</source>
        <translation>it is the input file</translation>
    </message>
    <message>
        <source>another file has taken its place</source>
        <translation>another file has taken its place</translation>
    </message>
    <message>
        <source>every name like it is taken</source>
        <translation>every name like it is taken</translation>
    </message>
    <message>
        <source>it changed while it was read</source>
        <translation>it changed while it was read</translation>
    </message>
    <message>
        <source>Cannot open file %1: %2</source>
        <translation>Cannot open file %1: %2</translation>
    </message>
    <message>
        <source>Cannot read %1: %2</source>
        <translation>Cannot read %1: %2</translation>
    </message>
    <message>
        <source>Cannot copy %1 into %2: %3</source>
        <translation>Cannot copy %1 into %2: %3</translation>
    </message>
    <message>
        <source>Cannot create file %1: %2</source>
        <translation>Cannot create file %1: %2</translation>
    </message>
    <message>
        <source>Cannot write file %1: %2</source>
        <translation>Cannot write file %1: %2</translation>
    </message>
    <message>
        <source>%1 is not a valid integer value</source>
        <translation>%1 is not a valid integer value</translation>
    </message>
    <message>
        <source>%1 (%2 in %3, line %4)</source>
        <translation>%1 (%2 in %3, line %4)</translation>
    </message>
    <message>
        <source>List index out of bounds (%1)</source>
        <translation>List index out of bounds (%1)</translation>
    </message>
    <message>
        <source>yEnc header without name: %1</source>
        <translation>yEnc header without name: %1</translation>
    </message>
    <message>
        <source>yEnc part line without begin: %1</source>
        <translation>yEnc part line without begin: %1</translation>
    </message>
    <message>
        <source>%1 is not a valid begin position</source>
        <translation>%1 is not a valid begin position</translation>
    </message>
    <message>
        <source>Could not open %1: %2</source>
        <translation>Could not open %1: %2</translation>
    </message>
    <message>
        <source>Could not read %1: %2</source>
        <translation>Could not read %1: %2</translation>
    </message>
    <message>
        <source>Could not position in %1: %2</source>
        <translation>Could not position in %1: %2</translation>
    </message>
    <message>
        <source>Could not write %1: %2</source>
        <translation>Could not write %1: %2</translation>
    </message>
    <message>
        <source>Could not create %1: %2</source>
        <translation>Could not create %1: %2</translation>
    </message>
    <message>
        <source>Could not remove %1: %2</source>
        <translation>Could not remove %1: %2</translation>
    </message>
    <message>
        <source>Could not copy %1 to %2: %3</source>
        <translation>Could not copy %1 to %2: %3</translation>
    </message>
    <message>
        <source>Could not rename %1 to %2: %3</source>
        <translation>Could not rename %1 to %2: %3</translation>
    </message>
    <message>
        <source>%1 was repaired, but the folder %2 could not be written: %3</source>
        <translation>%1 was repaired, but the folder %2 could not be written: %3</translation>
    </message>
    <message>
        <source>Not enough memory to repair</source>
        <translation>Not enough memory to repair</translation>
    </message>
    <message>
        <source>These recovery slices cannot rebuild the missing slices</source>
        <translation>These recovery slices cannot rebuild the missing slices</translation>
    </message>
    <message>
        <source>its recovery set cannot rebuild it</source>
        <translation>its recovery set cannot rebuild it</translation>
    </message>
    <message>
        <source>the repair did not match, so it was left as it was</source>
        <translation>the repair did not match, so it was left as it was</translation>
    </message>
    <message>
        <source>damaged</source>
        <translation>damaged</translation>
    </message>
    <message>
        <source>verified by its recovery set</source>
        <translation>verified by its recovery set</translation>
    </message>
    <message>
        <source>verified</source>
        <translation>verified</translation>
    </message>
    <message>
        <source>not checked</source>
        <translation>not checked</translation>
    </message>
    <message>
        <source>%1 of %2 parts damaged</source>
        <translation>%1 of %2 parts damaged</translation>
    </message>
    <message>
        <source>cannot be repaired</source>
        <translation>cannot be repaired</translation>
    </message>
    <message>
        <source>and %1 more file</source>
        <translation>and %1 more file</translation>
    </message>
    <message>
        <source>and %1 more files</source>
        <translation>and %1 more files</translation>
    </message>
    <message>
        <source>Could not list the folder %1: %2</source>
        <translation>Could not list the folder %1: %2</translation>
    </message>
</context>
<context>
    <name>TApplication</name>
    <message>
        <source>Unknown error</source>
        <translation>Unknown error</translation>
    </message>
</context>
<context>
    <name>TFileDialog</name>
    <message>
        <source>Obre com a només lectura</source>
        <translation>Open read-only</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Quarlin v%1</source>
        <translation>Quarlin v%1</translation>
    </message>
    <message>
        <source>Decodificador yEnc</source>
        <translation>yEnc decoder</translation>
    </message>
    <message>
        <source>Fitxers .txt i .ntx</source>
        <translation>.txt and .ntx files</translation>
    </message>
    <message>
        <source>&amp;Decodificar fitxer(s)</source>
        <translation>&amp;Decode file(s)</translation>
    </message>
    <message>
        <source>Fitxers de text (*.txt, *.ntx)</source>
        <translation>Text files (*.txt, *.ntx)</translation>
    </message>
    <message>
        <source>Tots els fitxers</source>
        <translation>All files</translation>
    </message>
    <message>
        <source>Stopped at your request in %1</source>
        <translation>Stopped at your request in %1</translation>
    </message>
    <message>
        <source>Not decoded: %1</source>
        <translation>Not decoded: %1</translation>
    </message>
    <message>
        <source>The folder %1 cannot take new files: %2.
Choose another folder for the files of this run?</source>
        <translation>The folder %1 cannot take new files: %2.
Choose another folder for the files of this run?</translation>
    </message>
    <message>
        <source>Choose a folder…</source>
        <translation>Choose a folder…</translation>
    </message>
    <message>
        <source>Choose a folder for the decoded files</source>
        <translation>Choose a folder for the decoded files</translation>
    </message>
    <message>
        <source>Stop extracting? Nothing is left half-done.</source>
        <translation>Stop extracting? Nothing is left half-done.</translation>
    </message>
    <message>
        <source>Stop decoding? The section being written is finished first, and the files are completed as they stand.</source>
        <translation>Stop decoding? The section being written is finished first, and the files are completed as they stand.</translation>
    </message>
    <message>
        <source>%1 and %2 more</source>
        <translation>%1 and %2 more</translation>
    </message>
    <message>
        <source>%1 written in %2</source>
        <translation>%1 written in %2</translation>
    </message>
    <message>
        <source>%1 and %2 more written in %3</source>
        <translation>%1 and %2 more written in %3</translation>
    </message>
    <message>
        <source>%1: %2 file extracted in %3</source>
        <translation>%1: %2 file extracted in %3</translation>
    </message>
    <message>
        <source>%1: %2 files extracted in %3</source>
        <translation>%1: %2 files extracted in %3</translation>
    </message>
    <message>
        <source>%1: no yEnc data</source>
        <translation>%1: no yEnc data</translation>
    </message>
    <message>
        <source>%1: ready to extract</source>
        <translation>%1: ready to extract</translation>
    </message>
    <message>
        <source>&amp;Reparar</source>
        <translation>&amp;Repair</translation>
    </message>
    <message>
        <source>&amp;Extreure</source>
        <translation>&amp;Extract</translation>
    </message>
    <message>
        <source>Reparar</source>
        <translation>Repair</translation>
    </message>
    <message>
        <source>The password was wrong. %1 is encrypted. Password:</source>
        <translation>The password was wrong. %1 is encrypted. Password:</translation>
    </message>
    <message>
        <source>%1 is encrypted. Password:</source>
        <translation>%1 is encrypted. Password:</translation>
    </message>
    <message>
        <source>Voleu extreure els arxius, cadascun en una carpeta al seu costat?</source>
        <translation>Extract the archives, each into a folder beside it?</translation>
    </message>
    <message>
        <source>Esborra els arxius i els fitxers de recuperació després</source>
        <translation>Remove the archives and their recovery files afterwards</translation>
    </message>
    <message>
        <source>Extreure</source>
        <translation>Extract</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>and %1 more</translation>
    </message>
</context>
<context>
    <name>TNotifier</name>
    <message>
        <source>Obre la carpeta</source>
        <translation>Open the folder</translation>
    </message>
</context>
</TS>
