// A stand-in for a network share, for the tests of the dossier's lock: a FUSE file system that
// passes every operation through to a folder, except locks, which it either refuses (ENOLCK, as
// a share whose server keeps no locks) or grants to everyone (as a server that answers yes to
// any lock in its own name, so two programs both "hold" one).
//
// Its times are a server's: a file's change time is its last write time, which a client may
// set (as over SMB), and with OFFSET (seconds) every time it tells or is given is that far from
// this computer's clock, as on a server whose clock is ahead or behind.
//
//   partage-fuse refuse|accorde FOLDER MOUNT_POINT [OFFSET]
//
// Runs in the foreground until unmounted or sent SIGTERM.
#define FUSE_USE_VERSION 31
#define _GNU_SOURCE

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fuse.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <sys/xattr.h>
#include <unistd.h>

static int g_dossier = -1;    // the folder behind the mount
static int g_accorde = 0;     // grant every lock instead of refusing it
static long g_decalage = 0;   // the server's clock minus this computer's, in seconds

// The path inside the folder, relative to it ("." for the root).
static const char* rel(const char* chemin) { return (chemin != NULL && chemin[1]) ? chemin + 1 : "."; }

static void* init(struct fuse_conn_info* conn, struct fuse_config* cfg) {
  (void)conn;
  // The real inode numbers (the program tells files apart by them), no caching (two programs
  // see each other's changes at once), and unlinked open files really gone from the folder.
  cfg->use_ino = 1;
  cfg->attr_timeout = 0;
  cfg->entry_timeout = 0;
  cfg->negative_timeout = 0;
  cfg->hard_remove = 1;
  cfg->nullpath_ok = 1;
  return NULL;
}

static int p_getattr(const char* chemin, struct stat* st, struct fuse_file_info* fi) {
  int r = (fi != NULL) ? fstat((int)fi->fh, st) : fstatat(g_dossier, rel(chemin), st, AT_SYMLINK_NOFOLLOW);
  if (r != 0) return -errno;
  st->st_ctim = st->st_mtim;
  st->st_atim.tv_sec += g_decalage;
  st->st_mtim.tv_sec += g_decalage;
  st->st_ctim.tv_sec += g_decalage;
  return 0;
}

static int p_readlink(const char* chemin, char* tampon, size_t taille) {
  ssize_t n = readlinkat(g_dossier, rel(chemin), tampon, taille - 1);
  if (n < 0) return -errno;
  tampon[n] = '\0';
  return 0;
}

// Folders are read through the handle opendir keeps: with nullpath_ok, readdir may get no path.
static int p_opendir(const char* chemin, struct fuse_file_info* fi) {
  int fd = openat(g_dossier, rel(chemin), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return -errno;
  DIR* d = fdopendir(fd);
  if (d == NULL) {
    int e = errno;
    close(fd);
    return -e;
  }
  fi->fh = (uint64_t)(uintptr_t)d;
  return 0;
}

static int p_readdir(const char* chemin, void* tampon, fuse_fill_dir_t remplir, off_t decalage,
                     struct fuse_file_info* fi, enum fuse_readdir_flags drapeaux) {
  (void)chemin;
  (void)decalage;
  (void)drapeaux;
  DIR* d = (DIR*)(uintptr_t)fi->fh;
  rewinddir(d);
  struct dirent* e;
  while ((e = readdir(d)) != NULL) {
    struct stat st;
    memset(&st, 0, sizeof st);
    st.st_ino = e->d_ino;
    st.st_mode = (mode_t)(e->d_type << 12);
    if (remplir(tampon, e->d_name, &st, 0, 0)) break;
  }
  return 0;
}

static int p_releasedir(const char* chemin, struct fuse_file_info* fi) {
  (void)chemin;
  closedir((DIR*)(uintptr_t)fi->fh);
  return 0;
}

static int p_mkdir(const char* chemin, mode_t mode) { return mkdirat(g_dossier, rel(chemin), mode) == 0 ? 0 : -errno; }
static int p_unlink(const char* chemin) { return unlinkat(g_dossier, rel(chemin), 0) == 0 ? 0 : -errno; }
static int p_rmdir(const char* chemin) { return unlinkat(g_dossier, rel(chemin), AT_REMOVEDIR) == 0 ? 0 : -errno; }

static int p_symlink(const char* cible, const char* chemin) {
  return symlinkat(cible, g_dossier, rel(chemin)) == 0 ? 0 : -errno;
}

static int p_link(const char* de, const char* vers) {
  return linkat(g_dossier, rel(de), g_dossier, rel(vers), 0) == 0 ? 0 : -errno;
}

static int p_rename(const char* de, const char* vers, unsigned int drapeaux) {
  if (drapeaux != 0) return -EINVAL;
  return renameat(g_dossier, rel(de), g_dossier, rel(vers)) == 0 ? 0 : -errno;
}

static int p_chmod(const char* chemin, mode_t mode, struct fuse_file_info* fi) {
  int r = (fi != NULL) ? fchmod((int)fi->fh, mode) : fchmodat(g_dossier, rel(chemin), mode, 0);
  return r == 0 ? 0 : -errno;
}

static int p_chown(const char* chemin, uid_t uid, gid_t gid, struct fuse_file_info* fi) {
  int r = (fi != NULL) ? fchown((int)fi->fh, uid, gid) : fchownat(g_dossier, rel(chemin), uid, gid, AT_SYMLINK_NOFOLLOW);
  return r == 0 ? 0 : -errno;
}

static int p_truncate(const char* chemin, off_t taille, struct fuse_file_info* fi) {
  if (fi != NULL) return ftruncate((int)fi->fh, taille) == 0 ? 0 : -errno;
  int fd = openat(g_dossier, rel(chemin), O_WRONLY);
  if (fd < 0) return -errno;
  int r = ftruncate(fd, taille) == 0 ? 0 : -errno;
  close(fd);
  return r;
}

static int p_utimens(const char* chemin, const struct timespec tv[2], struct fuse_file_info* fi) {
  // Given in the server's clock.
  struct timespec t[2] = {tv[0], tv[1]};
  for (int i = 0; i < 2; ++i)
    if (t[i].tv_nsec != UTIME_NOW && t[i].tv_nsec != UTIME_OMIT) t[i].tv_sec -= g_decalage;
  int r = (fi != NULL) ? futimens((int)fi->fh, t) : utimensat(g_dossier, rel(chemin), t, AT_SYMLINK_NOFOLLOW);
  return r == 0 ? 0 : -errno;
}

static int p_create(const char* chemin, mode_t mode, struct fuse_file_info* fi) {
  int fd = openat(g_dossier, rel(chemin), fi->flags, mode);
  if (fd < 0) return -errno;
  fi->fh = (uint64_t)fd;
  return 0;
}

static int p_open(const char* chemin, struct fuse_file_info* fi) {
  int fd = openat(g_dossier, rel(chemin), fi->flags & ~O_NOFOLLOW);
  if (fd < 0) return -errno;
  fi->fh = (uint64_t)fd;
  return 0;
}

static int p_read(const char* chemin, char* tampon, size_t taille, off_t decalage, struct fuse_file_info* fi) {
  (void)chemin;
  ssize_t n = pread((int)fi->fh, tampon, taille, decalage);
  return n < 0 ? -errno : (int)n;
}

static int p_write(const char* chemin, const char* tampon, size_t taille, off_t decalage,
                   struct fuse_file_info* fi) {
  (void)chemin;
  ssize_t n = pwrite((int)fi->fh, tampon, taille, decalage);
  return n < 0 ? -errno : (int)n;
}

static int p_statfs(const char* chemin, struct statvfs* st) {
  (void)chemin;
  return fstatvfs(g_dossier, st) == 0 ? 0 : -errno;
}

static int p_release(const char* chemin, struct fuse_file_info* fi) {
  (void)chemin;
  close((int)fi->fh);
  return 0;
}

static int p_fsync(const char* chemin, int donnees, struct fuse_file_info* fi) {
  (void)chemin;
  int r = donnees ? fdatasync((int)fi->fh) : fsync((int)fi->fh);
  return r == 0 ? 0 : -errno;
}

// The whole point: no lock is ever kept here.
static int p_lock(const char* chemin, struct fuse_file_info* fi, int commande, struct flock* verrou) {
  (void)chemin;
  (void)fi;
  if (!g_accorde) return -ENOLCK;
  if (commande == F_GETLK) verrou->l_type = F_UNLCK;
  return 0;
}

static int p_flock(const char* chemin, struct fuse_file_info* fi, int operation) {
  (void)chemin;
  (void)fi;
  (void)operation;
  return g_accorde ? 0 : -ENOLCK;
}

// Extended attributes pass through, through a path of the folder that /proc gives.
static int chemin_attributs(const char* chemin, char* tampon, size_t taille) {
  int n = snprintf(tampon, taille, "/proc/self/fd/%d/%s", g_dossier, rel(chemin));
  return (n > 0 && (size_t)n < taille) ? 0 : -ENAMETOOLONG;
}

static int p_setxattr(const char* chemin, const char* nom, const char* valeur, size_t taille, int drapeaux) {
  char p[4096];
  if (chemin_attributs(chemin, p, sizeof p) != 0) return -ENAMETOOLONG;
  return lsetxattr(p, nom, valeur, taille, drapeaux) == 0 ? 0 : -errno;
}

static int p_getxattr(const char* chemin, const char* nom, char* valeur, size_t taille) {
  char p[4096];
  if (chemin_attributs(chemin, p, sizeof p) != 0) return -ENAMETOOLONG;
  ssize_t n = lgetxattr(p, nom, valeur, taille);
  return n < 0 ? -errno : (int)n;
}

static int p_listxattr(const char* chemin, char* liste, size_t taille) {
  char p[4096];
  if (chemin_attributs(chemin, p, sizeof p) != 0) return -ENAMETOOLONG;
  ssize_t n = llistxattr(p, liste, taille);
  return n < 0 ? -errno : (int)n;
}

static int p_removexattr(const char* chemin, const char* nom) {
  char p[4096];
  if (chemin_attributs(chemin, p, sizeof p) != 0) return -ENAMETOOLONG;
  return lremovexattr(p, nom) == 0 ? 0 : -errno;
}

static const struct fuse_operations operations = {
    .getattr = p_getattr,
    .readlink = p_readlink,
    .mkdir = p_mkdir,
    .unlink = p_unlink,
    .rmdir = p_rmdir,
    .symlink = p_symlink,
    .rename = p_rename,
    .link = p_link,
    .chmod = p_chmod,
    .chown = p_chown,
    .truncate = p_truncate,
    .open = p_open,
    .read = p_read,
    .write = p_write,
    .statfs = p_statfs,
    .release = p_release,
    .fsync = p_fsync,
    .setxattr = p_setxattr,
    .getxattr = p_getxattr,
    .listxattr = p_listxattr,
    .removexattr = p_removexattr,
    .opendir = p_opendir,
    .readdir = p_readdir,
    .releasedir = p_releasedir,
    .init = init,
    .create = p_create,
    .lock = p_lock,
    .utimens = p_utimens,
    .flock = p_flock,
};

int main(int argc, char* argv[]) {
  if ((argc != 4 && argc != 5) || (strcmp(argv[1], "refuse") != 0 && strcmp(argv[1], "accorde") != 0)) {
    fprintf(stderr, "usage : %s refuse|accorde DOSSIER POINT_DE_MONTAGE [DECALAGE]\n", argv[0]);
    return 2;
  }
  g_accorde = strcmp(argv[1], "accorde") == 0;
  if (argc == 5) g_decalage = strtol(argv[4], NULL, 10);
  g_dossier = open(argv[2], O_RDONLY | O_DIRECTORY);
  if (g_dossier < 0) {
    perror(argv[2]);
    return 1;
  }
  umask(0);
  char* args[] = {argv[0], "-f", "-o", "default_permissions,fsname=partage-essai", argv[3], NULL};
  return fuse_main(5, args, &operations, NULL);
}
