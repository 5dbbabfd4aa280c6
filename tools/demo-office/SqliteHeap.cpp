/*
 * Installs a replacement for SQLite's allocator during static initialization and charges each
 * block to the HeapAccount that the current thread's HeapCharge selected when the block was made.
 * The thread-local tAccount is the only link between a HeapCharge scope and Allocate. Free and
 * Reallocate instead read the account from the block's header. HeapAccount::charge raises the
 * shared count atomically and takes the raise back when it passes the limit.
 */
#include "SqliteHeap.h"

#include <cstdint>
#include <cstdlib>
#include <sqlite3.h>

namespace orvalis::demo {
namespace {

// Null outside any HeapCharge scope; blocks are then still made but charged to no account.
thread_local HeapAccount* tAccount = nullptr;

// Every block carries the account it was charged to and its size, so a free on any thread refunds the
// right account. 16 bytes keep the blocks as aligned as malloc's.
struct alignas(16) Header {
    HeapAccount* account;
    std::size_t size;
};

Header* HeaderOf(void* block) {
    return static_cast<Header*>(block) - 1;
}

void* Allocate(int bytes) {
    const auto size = static_cast<std::size_t>(bytes);
    HeapAccount* account = tAccount;
    // The charge comes before malloc, so a refused charge costs no allocation; a failed malloc
    // gives the charge back.
    if (account && !account->charge(size)) return nullptr;
    auto* header = static_cast<Header*>(std::malloc(sizeof(Header) + size));
    if (!header) {
        if (account) account->refund(size);
        return nullptr;
    }
    *header = {account, size};
    // SQLite sees only the bytes just past the header.
    return header + 1;
}

void Free(void* block) {
    if (!block) return;
    Header* header = HeaderOf(block);
    if (header->account) header->account->refund(header->size);
    std::free(header);
}

void* Reallocate(void* block, int bytes) {
    const auto size = static_cast<std::size_t>(bytes);
    Header* header = HeaderOf(block);
    // The account stored at allocation is adjusted, not this thread's current one, so a block
    // resized under another HeapCharge still counts against its first account.
    HeapAccount* account = header->account;
    const std::size_t old = header->size;
    // Only growth is charged: 100 bytes grown to 160 charges 60, and shrinking 100 to 40 refunds
    // 60, but only after realloc succeeds.
    if (account && size > old && !account->charge(size - old)) return nullptr;
    auto* moved = static_cast<Header*>(std::realloc(header, sizeof(Header) + size));
    if (!moved) {
        if (account && size > old) account->refund(size - old);
        return nullptr;
    }
    if (account && size < old) account->refund(old - size);
    // Size reports this requested size, not malloc's real capacity.
    moved->size = size;
    return moved + 1;
}

int Size(void* block) {
    return static_cast<int>(HeaderOf(block)->size);
}

int Roundup(int bytes) {
    // Rounds up to a multiple of 8: 13 gives 16, and 16 stays 16.
    return (bytes + 7) & ~7;
}

int Init(void*) {
    return SQLITE_OK;
}

void Shutdown(void*) {}

bool Install() {
    static const sqlite3_mem_methods methods = {Allocate, Free, Reallocate, Size,
                                                Roundup,  Init, Shutdown,   nullptr};
    // SQLite accepts SQLITE_CONFIG_MALLOC only before it is initialized; otherwise this fails and
    // HeapAccountsActive reports false.
    return sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) == SQLITE_OK;
}

// Before main, so before any connection is opened.
const bool kActive = Install();

} // namespace

bool HeapAccount::charge(std::size_t bytes) {
    // fetch_add returns the count before the addition: with limit 1000 and 900 used, charging 200
    // sees 900 + 200 > 1000, so the 200 is taken back and the refusal is recorded for takeRefusal.
    if (used_.fetch_add(bytes) + bytes <= limit_) return true;
    used_.fetch_sub(bytes);
    refused_ = true;
    return false;
}

// Keeps the previous account so nested scopes restore it, in reverse order of creation.
HeapCharge::HeapCharge(HeapAccount* account) : previous_(tAccount) {
    tAccount = account;
}

HeapCharge::~HeapCharge() {
    tAccount = previous_;
}

bool HeapAccountsActive() {
    return kActive;
}

} // namespace orvalis::demo
