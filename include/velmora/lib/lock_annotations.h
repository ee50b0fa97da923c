#pragma once

// Names for Clang's lock analysis (-Wthread-safety): a member marked `VELMORA_GUARDED_BY(m_lock)` may only be used
// while `m_lock` is held, and a function marked `VELMORA_REQUIRES(m_lock)` only be called so. Other compilers see
// nothing.

#if defined(__clang__)
#define VELMORA_LOCK_ATTRIBUTE(x) __attribute__((x))
#else
#define VELMORA_LOCK_ATTRIBUTE(x)
#endif

#define VELMORA_CAPABILITY(name) VELMORA_LOCK_ATTRIBUTE(capability(name))
#define VELMORA_SCOPED_CAPABILITY VELMORA_LOCK_ATTRIBUTE(scoped_lockable)
#define VELMORA_GUARDED_BY(lock) VELMORA_LOCK_ATTRIBUTE(guarded_by(lock))
#define VELMORA_PT_GUARDED_BY(lock) VELMORA_LOCK_ATTRIBUTE(pt_guarded_by(lock))
#define VELMORA_REQUIRES(...) VELMORA_LOCK_ATTRIBUTE(requires_capability(__VA_ARGS__))
#define VELMORA_EXCLUDES(...) VELMORA_LOCK_ATTRIBUTE(locks_excluded(__VA_ARGS__))
#define VELMORA_ACQUIRE(...) VELMORA_LOCK_ATTRIBUTE(acquire_capability(__VA_ARGS__))
#define VELMORA_RELEASE(...) VELMORA_LOCK_ATTRIBUTE(release_capability(__VA_ARGS__))
#define VELMORA_ACQUIRED_AFTER(...) VELMORA_LOCK_ATTRIBUTE(acquired_after(__VA_ARGS__))
#define VELMORA_RETURN_CAPABILITY(lock) VELMORA_LOCK_ATTRIBUTE(lock_returned(lock))
/// For a function that checks, while assertions are on, that the caller holds the capability, and from which on the
/// analysis takes it as held.
#define VELMORA_ASSERT_CAPABILITY(x) VELMORA_LOCK_ATTRIBUTE(assert_capability(x))
/// For a function whose locking the analysis cannot follow; say why beside it.
#define VELMORA_NO_LOCK_ANALYSIS VELMORA_LOCK_ATTRIBUTE(no_thread_safety_analysis)
