/*
 * Keeps an in-memory table as one column per field, with physical rows addressed by index, and
 * derives the visible order from them. order_ lists the live physical rows in insertion order.
 * sorted_ reorders it by the active index or field list, and view_ narrows that by master link and
 * filter; both are rebuilt lazily after their valid flags are cleared. current_ is a physical row,
 * and currentPos_ caches its place in view_. Edits go through buffer_: edit, insert or append fill
 * it, field writes land in it, and post stores it, runs the calculated-field callback, and tells
 * detail tables and observers.
 */
#include "data/Table.h"

#include "core/ConversionError.h"
#include "core/Cp1252.h"
#include "data/FieldConversion.h"
#include "data/TableError.h"
#include "data/TableSort.h"

#include <algorithm>

namespace orvalis {

namespace {

// Splits on ';', trims spaces from each part and drops empty parts, so " A ; ;B;" gives {"A","B"}.
// The loop runs while start <= size, so the text after the last ';' is still read. An empty input
// gives an empty list.
std::vector<std::string> SplitNames(std::string_view names) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= names.size()) {
        std::size_t end = names.find(';', start);
        if (end == std::string_view::npos) end = names.size();
        std::string_view part = names.substr(start, end - start);
        while (!part.empty() && part.front() == ' ')
            part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ')
            part.remove_suffix(1);
        if (!part.empty()) out.emplace_back(part);
        start = end + 1;
    }
    return out;
}

// Text and Binary: a null wanted value matches a null or empty cell. partialKey compares only the
// first wanted.size() bytes, and caseInsensitive uses SameText1252. Other kinds: null matches only
// null; anything else needs full value equality.
bool SameValueForLocate(const Field& f, std::uint32_t row, const FieldValue& wanted, LocateOptions options) {
    const Column& col = f.column();
    const StorageKind kind = col.kind();
    if (kind == StorageKind::Text || kind == StorageKind::Binary) {
        if (wanted.isNull()) return col.isNull(row) || col.textAt(row).empty();
        const std::string& w = wanted.text();
        // A null cell reads as empty, so with partialKey an empty, non-null wanted text matches
        // every row.
        std::string_view have = col.isNull(row) ? std::string_view() : col.textAt(row);
        if (options.partialKey) {
            if (have.size() < w.size()) return false;
            have = have.substr(0, w.size());
        } else if (have.size() != w.size()) {
            return false;
        }
        return options.caseInsensitive ? SameText1252(have, w) : have == w;
    }
    if (wanted.isNull() || col.isNull(row)) return wanted.isNull() && col.isNull(row);
    return f.valueAtRow(row) == wanted;
}

} // namespace

Table::Table(std::string name) : name_(std::move(name)) {}

Table::~Table() {
    // The loop runs over a copy, so an observer that calls removeObserver from tableDestroyed does
    // not change the vector being walked.
    for (TableObserver* o : std::vector<TableObserver*>(observers_))
        o->tableDestroyed();
    // Both sides of every master-detail link are cut, so no other table keeps a pointer to this
    // one.
    if (master_) std::erase(master_->details_, this);
    for (Table* d : details_)
        d->master_ = nullptr;
}

// ---- field and index definitions ----

Field& Table::addField(FieldDef def) {
    // Field names are unique in any letter case, since findField uses the case-folded index.
    if (def.name.empty()) throw TableError("A field needs a name");
    if (findField(def.name)) throw TableError("Duplicate field name '" + def.name + "'");
    if (state_ != State::Browse) throw TableError("Cannot add a field while a record is being edited");
    // The new field's index is fields_.size(). Its column gets one null per existing physical row,
    // so all columns keep the same length.
    auto f = std::make_unique<Field>(*this, fields_.size(), std::move(def));
    f->column().reserve(physicalRows_);
    for (std::uint32_t r = 0; r < physicalRows_; ++r)
        f->column().appendNull();
    fieldIndex_.emplace(f->name(), fields_.size());
    fields_.push_back(std::move(f));
    // nextAutoInc_ stays parallel to fields_, one counter per field starting at 1.
    nextAutoInc_.push_back(1);
    invalidateData();
    return *fields_.back();
}

Field& Table::addField(std::string name, FieldType type, int size, std::string label) {
    FieldDef def;
    def.name = std::move(name);
    def.type = type;
    def.size = size;
    def.label = std::move(label);
    return addField(std::move(def));
}

void Table::clearFields() {
    // close runs first, so column data and any pending edit are dropped before the fields
    // themselves. Index definitions and the active ordering are removed too.
    close();
    fields_.clear();
    fieldIndex_.clear();
    nextAutoInc_.clear();
    indexDefs_.clear();
    indexName_.clear();
    indexFieldNames_.clear();
    physicalRows_ = 0;
    invalidateData();
    notifyReset();
}

std::size_t Table::FoldedNameHash::operator()(std::string_view name) const noexcept {
    const auto& upper = UpperCaseTable1252();
    // Hashing the upper-cased bytes makes names that differ only in letter case hash alike, as the
    // case-insensitive equality below requires.
    std::size_t hash = 14695981039346656037ull; // FNV-1a over the upper-case bytes
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(upper[static_cast<unsigned char>(c)]);
        hash *= 1099511628211ull;
    }
    return hash;
}

bool Table::FoldedNameEqual::operator()(std::string_view a, std::string_view b) const noexcept {
    return SameText1252(a, b);
}

Field* Table::findField(std::string_view name) {
    const auto found = fieldIndex_.find(name);
    return found == fieldIndex_.end() ? nullptr : fields_[found->second].get();
}

const Field* Table::findField(std::string_view name) const {
    // The const overloads reuse the non-const lookups, which do not modify the table.
    return const_cast<Table*>(this)->findField(name);
}

Field& Table::fieldByName(std::string_view name) {
    if (Field* f = findField(name)) return *f;
    throw TableError("Field '" + std::string(name) + "' not found" + (name_.empty() ? "" : " in " + name_));
}

const Field& Table::fieldByName(std::string_view name) const {
    return const_cast<Table*>(this)->fieldByName(name);
}

void Table::addIndex(IndexDef def) {
    // Index names are unique in any letter case. The listed fields are not checked here;
    // sortedRecords resolves them when it sorts.
    for (const auto& i : indexDefs_)
        if (SameText1252(i.name, def.name)) throw TableError("Duplicate index name '" + def.name + "'");
    indexDefs_.push_back(std::move(def));
}

void Table::clearIndexDefs() {
    indexDefs_.clear();
    if (!indexName_.empty()) setIndexName("");
}

void Table::setIndexName(std::string_view name) {
    // An empty name switches the named index off. Choosing a name clears any field-list ordering,
    // so only one sort source is active at a time.
    if (!name.empty() && std::none_of(indexDefs_.begin(), indexDefs_.end(),
                                      [&](const IndexDef& d) { return SameText1252(d.name, name); }))
        throw TableError("Index '" + std::string(name) + "' not found");
    indexName_ = std::string(name);
    indexFieldNames_.clear();
    sortedValid_ = false;
    invalidateView();
}

void Table::setIndexFieldNames(std::string_view fields) {
    // Every listed field is looked up first, so an unknown name throws before any state changes. A
    // field list replaces any named index.
    for (const auto& n : SplitNames(fields))
        fieldByName(n);
    indexFieldNames_ = std::string(fields);
    indexName_.clear();
    sortedValid_ = false;
    invalidateView();
}

// ---- open, close, empty ----

void Table::open() {
    // Opening an open table does nothing. Otherwise the cursor moves to the first visible row.
    if (open_) return;
    open_ = true;
    first();
    notifyReset();
}

void Table::close() {
    // Closing cancels a pending edit, clears all column data and resets auto-increment counters to
    // 1; field definitions stay. Details re-sync, because the master no longer has a current
    // record.
    if (state_ == State::Edit || state_ == State::Insert) cancel();
    open_ = false;
    for (auto& f : fields_)
        f->column().clear();
    physicalRows_ = 0;
    order_.clear();
    std::fill(nextAutoInc_.begin(), nextAutoInc_.end(), 1);
    current_ = -1;
    bof_ = eof_ = true;
    invalidateData();
    for (Table* d : details_)
        d->masterMoved();
    notifyReset();
}

void Table::emptyTable() {
    // The table is reopened only if it was open before.
    const bool wasOpen = open_;
    close();
    if (wasOpen) open();
}

void Table::requireOpen() const {
    if (!open_)
        throw TableError("Cannot perform this operation on a closed table" +
                         (name_.empty() ? "" : " (" + name_ + ")"));
}

void Table::requireBrowse() const {
    if (state_ == State::Edit || state_ == State::Insert)
        throw TableError("Post or cancel the record being edited first");
}

// ---- the visible order ----

void Table::invalidateData() {
    // A data change invalidates both the sorted order and the view. invalidateView drops only the
    // view, and currentPos_ too, because it indexes view_.
    sortedValid_ = false;
    invalidateView();
}

void Table::invalidateView() {
    viewValid_ = false;
    currentPos_.reset();
}

bool Table::passesMaster(std::uint32_t row) const {
    // A detail with a master that has no current record shows nothing.
    if (!master_) return true;
    if (!master_->hasCurrent()) return false;
    const auto masterRow = static_cast<std::uint32_t>(master_->current_);
    for (std::size_t i = 0; i < detailFields_.size(); ++i) {
        const Field& d = fieldByName(detailFields_[i]);
        const Field& m = master_->fieldByName(masterFields_[i]);
        FieldValue mv = m.valueAtRow(masterRow);
        if (mv.isNull()) return false;
        FieldValue want;
        try {
            // Each master value is converted to the detail field's type before comparison. A null
            // master value, or one that type cannot hold, excludes the row.
            want = CoerceValue(d.type(), 0, mv);
        } catch (const ConversionError&) {
            return false;
        }
        if (d.valueAtRow(row) != want) return false;
    }
    return true;
}

bool Table::passesFilter(std::uint32_t row) const {
    if (!filtered_) return true;
    // The parsed filter text is checked before the record callback, so the callback only sees rows
    // the text accepts.
    if (!filter_.empty() && !filter_.matches(row)) return false;
    if (filterRecord_) {
        auto* self = const_cast<Table*>(this);
        const State saved = self->state_;
        const std::int64_t savedScratch = self->scratchRow_;
        // During the callback, state_ is Filter and scratchRow_ is this row, so readRow returns
        // it. Both are restored on return and on throw.
        self->state_ = State::Filter;
        self->scratchRow_ = row;
        bool ok = false;
        try {
            ok = filterRecord_(*self);
        } catch (...) {
            self->state_ = saved;
            self->scratchRow_ = savedScratch;
            throw;
        }
        self->state_ = saved;
        self->scratchRow_ = savedScratch;
        return ok;
    }
    return true;
}

std::vector<std::uint32_t> Table::sortedRecords() const {
    std::vector<SortKeyField> keys;
    // A named index applies its descending and caseInsensitive flags to every key field. A field
    // list sorts ascending and case-sensitive. Only rows still in order_ are sorted.
    if (!indexName_.empty()) {
        const auto it = std::find_if(indexDefs_.begin(), indexDefs_.end(),
                                     [&](const IndexDef& d) { return SameText1252(d.name, indexName_); });
        for (const auto& n : SplitNames(it->fields))
            keys.push_back({&fieldByName(n).column(), it->descending, it->caseInsensitive});
    } else {
        for (const auto& n : SplitNames(indexFieldNames_))
            keys.push_back({&fieldByName(n).column(), false, false});
    }
    return SortRows(order_, keys);
}

void Table::rebuildView() const {
    const std::vector<std::uint32_t>* base = &order_;
    if (!indexName_.empty() || !indexFieldNames_.empty()) {
        // sorted_ is recomputed only when marked invalid, so a change of filter or master reuses
        // the existing sort.
        if (!sortedValid_) {
            sorted_ = sortedRecords();
            sortedValid_ = true;
        }
        base = &sorted_;
    }
    // The filter is bound on every rebuild, so its field pointers and converted literals follow
    // the current fields.
    if (filtered_ && !filter_.empty()) const_cast<Table*>(this)->filter_.bind(*const_cast<Table*>(this));
    // With no master and no filtering, the view is a plain copy of the base order.
    if (!master_ && !filtered_) {
        view_ = *base;
    } else {
        view_.clear();
        for (std::uint32_t row : *base)
            if (passesMaster(row) && passesFilter(row)) view_.push_back(row);
    }
    viewValid_ = true;
    currentPos_.reset();
}

const std::vector<std::uint32_t>& Table::visibleRows() const {
    if (!viewValid_) rebuildView();
    return view_;
}

std::size_t Table::recordCount() const {
    if (!open_) return 0;
    return visibleRows().size();
}

std::optional<std::size_t> Table::currentPosition() const {
    if (current_ < 0) return std::nullopt;
    const auto& v = visibleRows();
    // The cached position is used only while it still points at current_. Otherwise a linear
    // search runs, and a current record hidden by filter or master gives nullopt.
    if (!currentPos_ || *currentPos_ >= v.size() || v[*currentPos_] != current_) {
        const auto it = std::find(v.begin(), v.end(), static_cast<std::uint32_t>(current_));
        if (it == v.end()) return std::nullopt;
        currentPos_ = static_cast<std::size_t>(it - v.begin());
    }
    return currentPos_;
}

std::size_t Table::recNo() const {
    // recNo is 1-based. It is 0 when the table is closed, while inserting, or when the current
    // record is not visible.
    if (!open_ || state_ == State::Insert) return 0;
    const auto pos = currentPosition();
    return pos ? *pos + 1 : 0;
}

void Table::setCurrentToPosition(std::size_t pos) {
    const auto& v = visibleRows();
    const std::int64_t before = current_;
    // A position past the end clears the current record. Details and observers are told only when
    // the physical row actually changes.
    if (pos < v.size()) {
        current_ = v[pos];
        currentPos_ = pos;
    } else {
        current_ = -1;
        currentPos_.reset();
    }
    if (current_ != before) {
        // Details follow first, so an observer of the new current record finds them up to date.
        for (Table* d : details_)
            d->masterMoved();
        notifyCurrent();
    }
}

// ---- navigation ----

void Table::first() {
    // requireBrowse throws even on a closed table. bof_ is always set; eof_ is set only when
    // nothing is visible.
    requireBrowse();
    if (!open_) return;
    setCurrentToPosition(0);
    bof_ = true;
    eof_ = visibleRows().empty();
}

void Table::last() {
    requireBrowse();
    if (!open_) return;
    const auto& v = visibleRows();
    // On an empty view, position 0 clears the current record and both flags end true.
    setCurrentToPosition(v.empty() ? 0 : v.size() - 1);
    eof_ = true;
    bof_ = v.empty();
}

void Table::next() {
    requireBrowse();
    if (!open_) return;
    const auto& v = visibleRows();
    // At the last record the cursor stays put and only eof_ is set.
    bof_ = false;
    if (const auto pos = currentPosition()) {
        if (*pos + 1 < v.size()) {
            setCurrentToPosition(*pos + 1);
            eof_ = false;
        } else {
            eof_ = true;
        }
        return;
    }
    if (current_ < 0) {
        eof_ = true;
        return;
    }
    // The current record left the visible order (an edit took it out of the filter): go on with the
    // first visible record that came after it, so a walk over the records misses none.
    const std::vector<std::uint32_t>& base =
        (indexName_.empty() && indexFieldNames_.empty()) ? order_ : sorted_;
    auto it = std::find(base.begin(), base.end(), static_cast<std::uint32_t>(current_));
    if (it != base.end()) {
        for (++it; it != base.end(); ++it) {
            const auto found = std::find(v.begin(), v.end(), *it);
            if (found != v.end()) {
                setCurrentToPosition(static_cast<std::size_t>(found - v.begin()));
                eof_ = false;
                return;
            }
        }
    }
    eof_ = true;
}

void Table::prior() {
    requireBrowse();
    if (!open_) return;
    const auto pos = currentPosition();
    eof_ = false;
    // Without a visible current record, or at position 0, the cursor stays put and bof_ is set.
    if (pos && *pos > 0) {
        setCurrentToPosition(*pos - 1);
        bof_ = false;
    } else {
        bof_ = true;
    }
}

bool Table::moveTo(std::size_t recNo) {
    requireBrowse();
    // recNo is 1-based: with 3 visible rows, moveTo(3) goes to the last one, while moveTo(0) and
    // moveTo(4) return false without moving.
    if (!open_ || recNo == 0 || recNo > visibleRows().size()) return false;
    setCurrentToPosition(recNo - 1);
    bof_ = eof_ = false;
    return true;
}

// ---- editing ----

std::int64_t Table::readRow() const {
    // Edit and Insert return -1. CalcFields and Filter return the row being processed, not the
    // current one. Browse returns current_ and throws if there is none or the table is closed.
    switch (state_) {
    case State::Edit:
    case State::Insert:
        return -1;
    case State::CalcFields:
    case State::Filter:
        return scratchRow_;
    case State::Browse:
        break;
    }
    if (current_ < 0 || !open_) throw TableError("No current record" + (name_.empty() ? "" : " in " + name_));
    return current_;
}

void Table::writeValue(std::size_t field, const FieldValue& coerced) {
    // In CalcFields, only calculated fields may be written, and they go straight into the row.
    // Browse and Filter throw.
    switch (state_) {
    case State::Edit:
    case State::Insert:
        buffer_[field] = coerced;
        return;
    case State::CalcFields:
        if (!fields_[field]->isCalculated())
            throw TableError("Field '" + fields_[field]->name() + "' cannot be changed while calculating");
        fields_[field]->storeAtRow(static_cast<std::size_t>(scratchRow_), coerced);
        return;
    default:
        throw TableError("Table " + name_ + " is not in edit or insert mode");
    }
}

void Table::append() {
    // No physical row exists until post, so cancel leaves nothing behind.
    requireOpen();
    requireBrowse();
    buffer_.assign(fields_.size(), FieldValue());
    insertAt_ = order_.size();
    state_ = State::Insert;
}

void Table::insert() {
    requireOpen();
    requireBrowse();
    buffer_.assign(fields_.size(), FieldValue());
    insertAt_ = order_.size();
    // The new row goes before the current record in insertion order, not in the sorted view. If
    // the current row is not in order_, find returns end and the row goes last.
    if (current_ >= 0) {
        const auto it = std::find(order_.begin(), order_.end(), static_cast<std::uint32_t>(current_));
        insertAt_ = static_cast<std::size_t>(it - order_.begin());
    }
    state_ = State::Insert;
}

void Table::edit() {
    requireOpen();
    // Calling edit while already editing or inserting keeps the existing buffer.
    if (state_ == State::Edit || state_ == State::Insert) return;
    if (current_ < 0) throw TableError("No current record to edit" + (name_.empty() ? "" : " in " + name_));
    buffer_.clear();
    for (const auto& f : fields_)
        buffer_.push_back(f->valueAtRow(static_cast<std::size_t>(current_)));
    state_ = State::Edit;
}

void Table::cancel() {
    // Nothing has been stored yet, so cancelling sends no notification.
    if (state_ != State::Edit && state_ != State::Insert) return;
    state_ = State::Browse;
    buffer_.clear();
}

std::uint32_t Table::newPhysicalRow() {
    // One null is appended to every column, keeping them the same length. The return value is the
    // new row's index.
    for (auto& f : fields_)
        f->column().appendNull();
    return physicalRows_++;
}

void Table::assignAutoIncrements() {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (fields_[i]->type() != FieldType::AutoInc) continue;
        // A null auto-increment takes the counter, and an explicit value moves the counter past
        // it. With counter 5, posting 10 makes the next null get 11; posting 3 leaves the counter
        // at 5.
        if (buffer_[i].isNull()) buffer_[i] = FieldValue::Integer(nextAutoInc_[i]);
        nextAutoInc_[i] = std::max(nextAutoInc_[i], buffer_[i].integer() + 1);
    }
}

void Table::checkRequired() const {
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i]->def().required && !fields_[i]->isCalculated() && buffer_[i].isNull())
            throw TableError("Field '" + fields_[i]->name() + "' must have a value");
}

void Table::storeBuffer(std::uint32_t row) {
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (!fields_[i]->isCalculated()) fields_[i]->storeAtRow(row, buffer_[i]);
}

void Table::calculate(std::uint32_t row) {
    if (!calcFields_) return;
    for (auto& f : fields_)
        if (f->isCalculated()) f->column().setNull(row);
    const State saved = state_;
    state_ = State::CalcFields;
    scratchRow_ = row;
    try {
        calcFields_(*this);
    } catch (...) {
        state_ = saved;
        throw;
    }
    state_ = saved;
}

void Table::post() {
    if (state_ != State::Edit && state_ != State::Insert) return;
    // Auto-increments are assigned before the required check, so a required auto-increment field
    // left null still passes.
    assignAutoIncrements();
    checkRequired();
    const bool inserting = state_ == State::Insert;
    std::uint32_t row;
    if (inserting) {
        row = newPhysicalRow();
        order_.insert(order_.begin() + static_cast<std::ptrdiff_t>(insertAt_), row);
    } else {
        row = static_cast<std::uint32_t>(current_);
    }
    storeBuffer(row);
    state_ = State::Browse;
    buffer_.clear();
    calculate(row);

    const std::int64_t before = current_;
    current_ = row;
    // Appending at the end with no master, filter or sort only extends a valid view. An edit of an
    // unsorted, unfiltered table keeps the view and is reported as recordChanged. Every insert is
    // reported as a reset.
    const bool simpleAppend = inserting && insertAt_ + 1 == order_.size() && !master_ && !filtered_ &&
                              indexName_.empty() && indexFieldNames_.empty();
    sortedValid_ = false;
    if (simpleAppend && viewValid_) {
        view_.push_back(row);
        currentPos_ = view_.size() - 1;
    } else if (inserting || master_ || filtered_ || !indexName_.empty() || !indexFieldNames_.empty()) {
        invalidateView();
    }
    bof_ = eof_ = false;
    for (Table* d : details_)
        d->masterMoved();
    if (inserting || !viewValid_) {
        notifyReset();
    } else {
        notifyRecordChanged();
    }
    if (current_ != before) notifyCurrent();
}

void Table::appendRecord(std::vector<FieldValue> values) {
    requireOpen();
    requireBrowse();
    // Missing trailing values become null, and values beyond the field count are dropped.
    values.resize(fields_.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        const Field& f = *fields_[i];
        const StorageKind kind = f.column().kind();
        const bool plainText =
            values[i].isText() && (kind == StorageKind::Text || kind == StorageKind::Binary);
        if (plainText) {
            const bool sized =
                IsSizedText(f.type()) || f.type() == FieldType::Bytes || f.type() == FieldType::VarBytes;
            // Raw text for a sized field is cut to the field size: size 3 turns "ABCDE" into
            // "ABC". Other non-null values are converted, and a failed conversion throws before
            // any state changes.
            if (sized && f.size() > 0 && values[i].text().size() > static_cast<std::size_t>(f.size()))
                values[i] = FieldValue::Text(values[i].text().substr(0, static_cast<std::size_t>(f.size())));
        } else if (!values[i].isNull()) {
            values[i] = CoerceValue(f.type(), f.size(), values[i]);
        }
    }
    buffer_ = std::move(values);
    insertAt_ = order_.size();
    state_ = State::Insert;
    try {
        post();
    } catch (...) {
        // If post fails, the insert is cancelled, so the table returns to Browse.
        cancel();
        throw;
    }
}

void Table::postLoadedRows(std::size_t count) {
    requireOpen();
    requireBrowse();
    // Rows are numbered as uint32, hence the limit. Every column must already hold exactly count
    // rows beyond physicalRows_.
    if (physicalRows_ + count > 0xFFFFFFFFu) throw TableError("Too many records in " + name_);
    for (const auto& f : fields_)
        if (f->column().rows() != physicalRows_ + count)
            throw TableError("Loaded rows do not match the columns of " + name_);
    const std::uint32_t first = physicalRows_;
    const std::uint32_t end = first + static_cast<std::uint32_t>(count);
    order_.reserve(order_.size() + count);
    const bool plain = !calcFields_ && std::none_of(fields_.begin(), fields_.end(), [](const auto& f) {
        return f->type() == FieldType::AutoInc || f->def().required;
    });
    // With no callback, auto-increment or required field, the rows simply enter order_.
    if (plain) { // nothing to work out per record
        for (std::uint32_t row = first; row < end; ++row)
            order_.push_back(row);
        physicalRows_ = end;
    } else {
        try {
            while (physicalRows_ < end)
                postLoadedRow(physicalRows_);
        } catch (...) {
            // On failure the columns are cut back to the rows already accepted. Those rows are
            // kept and announced.
            for (auto& f : fields_)
                f->column().truncate(physicalRows_);
            finishPosting(first);
            throw;
        }
    }
    finishPosting(first);
}

void Table::postLoadedRow(std::uint32_t row) {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        Column& column = fields_[i]->column();
        // Works like assignAutoIncrements, but directly on the column cell.
        if (fields_[i]->type() == FieldType::AutoInc) {
            if (column.isNull(row)) column.setInteger(row, nextAutoInc_[i]);
            nextAutoInc_[i] = std::max(nextAutoInc_[i], column.integerAt(row) + 1);
        }
        if (fields_[i]->def().required && !fields_[i]->isCalculated() && column.isNull(row))
            throw TableError("Field '" + fields_[i]->name() + "' must have a value");
    }
    // physicalRows_ grows before calculate, so the row counts as stored while the callback runs.
    ++physicalRows_;
    order_.push_back(row);
    calculate(row);
}

void Table::finishPosting(std::uint32_t firstRow) {
    // When no row was added, nothing changes and no notification is sent. Otherwise the last
    // loaded row becomes current.
    if (physicalRows_ == firstRow) return;
    current_ = physicalRows_ - 1;
    sortedValid_ = false;
    invalidateView();
    bof_ = eof_ = false;
    for (Table* d : details_)
        d->masterMoved();
    notifyReset();
    notifyCurrent();
}

void Table::deleteRecord() {
    requireOpen();
    // While inserting, delete only discards the unsaved record.
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    cancel();
    if (current_ < 0) throw TableError("No current record to delete" + (name_.empty() ? "" : " in " + name_));
    const auto pos = currentPosition();
    // The row leaves order_ but stays in the columns, so its memory is kept until close.
    std::erase(order_, static_cast<std::uint32_t>(current_));
    invalidateData();
    const std::size_t count = visibleRows().size();
    // current_ is cleared first, so setCurrentToPosition always sees a change and notifies. The
    // cursor keeps its position, clamped: deleting the 5th of 5 visible rows makes the new 4th row
    // current.
    current_ = -1;
    if (count == 0) {
        setCurrentToPosition(0);
        bof_ = eof_ = true;
    } else {
        setCurrentToPosition(std::min(pos.value_or(0), count - 1));
        bof_ = eof_ = false;
    }
    notifyReset();
}

// ---- locate ----

bool Table::locate(std::string_view fieldNames, const std::vector<FieldValue>& values,
                   LocateOptions options) {
    requireBrowse();
    if (!open_) return false;
    // Expects one value per listed field.
    const auto names = SplitNames(fieldNames);
    if (names.size() != values.size()) throw TableError("Locate needs one value per field");
    std::vector<const Field*> fs;
    std::vector<FieldValue> wanted;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const Field& f = fieldByName(names[i]);
        fs.push_back(&f);
        const StorageKind kind = StorageOf(f.type());
        // For text fields, the wanted value is the field's display text of the given value; for
        // other kinds it is a conversion. On success, the first visible match becomes current;
        // with no match the cursor does not move.
        if (kind == StorageKind::Text || kind == StorageKind::Binary) {
            wanted.push_back(values[i].isNull() ? FieldValue()
                                                : FieldValue::Text(DisplayText(f.type(), values[i])));
        } else {
            try {
                wanted.push_back(CoerceValue(f.type(), f.size(), values[i]));
            } catch (const ConversionError&) {
                return false; // a value the field cannot hold matches nothing
            }
        }
    }
    const auto& v = visibleRows();
    for (std::size_t pos = 0; pos < v.size(); ++pos) {
        bool all = true;
        for (std::size_t i = 0; i < fs.size() && all; ++i)
            all = SameValueForLocate(*fs[i], v[pos], wanted[i], options);
        if (all) {
            setCurrentToPosition(pos);
            bof_ = eof_ = false;
            return true;
        }
    }
    return false;
}

bool Table::locate(std::string_view fieldName, std::string_view text, LocateOptions options) {
    // Searches one field for one text value.
    return locate(fieldName, std::vector<FieldValue>{FieldValue::Text(std::string(text))}, options);
}

// ---- filter and calculated fields ----

void Table::setFilterText(std::string_view text) {
    // Parsing happens before anything is stored, so bad syntax leaves the old filter. Unknown
    // fields surface only when the filter is bound, that is, when filtering is on.
    filter_ = FilterExpression::Parse(text);
    filterText_ = std::string(text);
    if (filtered_) refilter();
}

void Table::setFiltered(bool on) {
    // Setting the same value again does nothing, so no refilter is triggered.
    if (filtered_ == on) return;
    filtered_ = on;
    refilter();
}

void Table::setFilterRecord(std::function<bool(Table&)> accept) {
    filterRecord_ = std::move(accept);
    if (filtered_) refilter();
}

void Table::refilter() {
    // The cursor returns to the first visible row after any filter change.
    requireBrowse();
    invalidateView();
    if (open_) {
        visibleRows(); // bind the filter now, so a bad filter text fails here
        first();
    }
    notifyReset();
}

void Table::setOnCalcFields(std::function<void(Table&)> calc) {
    calcFields_ = std::move(calc);
    refreshCalculated();
}

void Table::refreshCalculated() {
    // Every live row is recalculated. The data is then invalidated, because calculated values can
    // be sort keys.
    requireBrowse();
    if (!calcFields_) return;
    for (std::uint32_t row : order_)
        calculate(row);
    invalidateData();
    notifyReset();
}

// ---- master-detail ----

void Table::setMaster(Table* master, std::string_view masterFields, std::string_view detailFields) {
    // The old link is removed before the checks, so if a check throws the table is left with no
    // master.
    if (master_) std::erase(master_->details_, this);
    master_ = nullptr;
    masterFields_.clear();
    detailFields_.clear();
    if (master) {
        auto m = SplitNames(masterFields);
        auto d = SplitNames(detailFields);
        if (m.empty() || m.size() != d.size())
            throw TableError("A detail link needs as many master as detail fields");
        // Walks up the master chain, so both A→A and A→B→A are rejected.
        for (Table* t = master; t; t = t->master_)
            if (t == this) throw TableError("A table cannot be its own master");
        master_ = master;
        masterFields_ = std::move(m);
        detailFields_ = std::move(d);
        master->details_.push_back(this);
    }
    masterMoved();
}

void Table::masterMoved() {
    // A pending edit is cancelled, and the cursor returns to the first row matching the new master
    // record.
    if (state_ != State::Browse) cancel();
    invalidateView();
    if (open_) first();
    notifyReset();
}

// ---- copies ----

void Table::copyStructureFrom(const Table& source) {
    // clearFields closes the table first. Calculated fields are not copied.
    clearFields();
    for (const auto& f : source.fields_)
        if (!f->isCalculated()) addField(f->def());
    for (const auto& i : source.indexDefs_)
        addIndex(i);
}

void Table::copyRecordsFrom(const Table& source) {
    requireOpen();
    requireBrowse();
    // Fields are paired by name, in any letter case. Rows are read in the source's insertion
    // order, ignoring its sort, filter and master link.
    std::vector<std::pair<const Field*, Field*>> pairs;
    for (const auto& f : fields_) {
        if (f->isCalculated()) continue;
        if (const Field* s = source.findField(f->name())) pairs.emplace_back(s, f.get());
    }
    // Observers get one reset at the end instead of one per row. If a row fails, the rows already
    // posted stay.
    disableControls();
    try {
        for (std::uint32_t row : source.order_) {
            buffer_.assign(fields_.size(), FieldValue());
            for (auto& [s, d] : pairs)
                buffer_[d->index()] = CoerceValue(d->type(), d->size(), s->valueAtRow(row));
            insertAt_ = order_.size();
            state_ = State::Insert;
            post();
        }
    } catch (...) {
        cancel();
        enableControls();
        throw;
    }
    enableControls();
}

// ---- notifications ----

void Table::addObserver(TableObserver* observer) {
    // Nothing stops the same observer from being added twice.
    observers_.push_back(observer);
}

void Table::removeObserver(TableObserver* observer) {
    std::erase(observers_, observer);
}

void Table::disableControls() {
    // Calls nest: each disable needs a matching enable.
    ++controlsDisabled_;
}

void Table::enableControls() {
    // An extra enable is ignored. Once the last enable runs, everything held back is replayed as
    // one reset followed by one currentChanged.
    if (controlsDisabled_ == 0) return;
    if (--controlsDisabled_ > 0) return;
    if (pendingReset_) {
        pendingReset_ = false;
        for (TableObserver* o : observers_)
            o->tableReset();
        for (TableObserver* o : observers_)
            o->currentChanged();
    }
}

void Table::refresh() {
    invalidateView();
    notifyReset();
}

void Table::notifyReset() {
    if (controlsDisabled_ > 0) {
        pendingReset_ = true;
        return;
    }
    for (TableObserver* o : observers_)
        o->tableReset();
}

void Table::notifyRecordChanged() {
    // The observer is given the record's position in the view. Nothing is sent if the current
    // record is not visible.
    if (controlsDisabled_ > 0) {
        pendingReset_ = true;
        return;
    }
    if (observers_.empty()) return;
    if (const auto pos = currentPosition())
        for (TableObserver* o : observers_)
            o->recordChanged(*pos);
}

void Table::notifyCurrent() {
    if (controlsDisabled_ > 0) {
        pendingReset_ = true;
        return;
    }
    for (TableObserver* o : observers_)
        o->currentChanged();
}

std::size_t Table::memoryBytes() const {
    // Counts the allocated capacity of order_ plus each column's own memoryBytes.
    std::size_t total = order_.capacity() * sizeof(std::uint32_t);
    for (const auto& f : fields_)
        total += f->column().memoryBytes();
    return total;
}

} // namespace orvalis
