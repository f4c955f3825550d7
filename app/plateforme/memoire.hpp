#pragma once
// The process's memory as a dossier's data asks: nothing of it written out by the system, and
// nothing of it left behind in memory given back.
//
//  - Every block the program gives back to the allocator (a C++ `delete`) is first overwritten
//    with zeros: the names, dates and values of a dossier do not stay in memory that was
//    released (the records of a closed dossier, a list that grew). The toolkit's own blocks go
//    the same way through `liberer_en_effacant` (the widget kit hands it to the toolkit).
//    Built with AddressSanitizer, the sanitizer keeps its own `new` and `delete` (it checks that
//    they match) and the wiping moves into its allocator's hook on every release, `free`
//    included.
//  - `interdire_vidage_memoire`, at start: on Linux the process is not dumpable (no core file,
//    and no other process of the same user may attach to it or read its memory); on Windows the
//    crash reports leave the heap out (Windows Error Reporting still takes the stacks, and a
//    process of the same user may still read this one's memory).
//  - `oublier_donnees_dossier`, when the dossier is closed or locked: every working buffer that
//    the pass, the screens and the widget kit keep between frames (what readers are left a
//    moment included) is wiped and released, and the stack below the caller, where the frames
//    just drawn left their texts, is overwritten.
//  - `rendre_memoire_au_systeme`, once the dossier is closed: the memory it used goes back to
//    the system, so that the program's resident size comes back near what it was before the
//    opening. On Linux the C library keeps released memory for later by default: the free
//    blocks inside its heaps, and the top of the heap of each thread that allocated (the
//    computation threads, the export's thread) up to 64 MiB each, by a threshold that grows
//    with the largest blocks released. Its thresholds are therefore set once, at start (outside
//    the address sanitizer, whose allocator replaces the library's): blocks of 4 MiB or more
//    mapped on their own, the top of a heap given back beyond 4 MiB; and the closing asks it
//    for every free page.
#include <cstddef>

void interdire_vidage_memoire();

// Releases a block that `malloc` gave, every byte of it overwritten with zeros first.
void liberer_en_effacant(void* p) noexcept;

void oublier_donnees_dossier();

// The large blocks kept for the next export, and the free memory the allocator holds, given
// back to the system (everything in them was wiped when released).
void rendre_memoire_au_systeme() noexcept;
