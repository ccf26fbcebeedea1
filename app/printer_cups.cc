// Sending the listing to the default CUPS destination as one text job.
#include "app/printer_cups.h"

#include <cups/cups.h>

namespace quibo {

namespace {

constexpr const char* kJobTitle = "quibo phonebook";
constexpr int kLastDocument = 1;

// Ends a document that could not be sent whole and withdraws its job, so a
// part of the listing is never printed as if it were all of it.
void abandon_job(const char* destination, int job_id) {
  cupsFinishDocument(CUPS_HTTP_DEFAULT, destination);
  cupsCancelJob2(CUPS_HTTP_DEFAULT, destination, job_id, 0);
}

}  // namespace

CupsPrinter::~CupsPrinter() { release(); }

bool CupsPrinter::open() {
  release();
  dest_ = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
  return dest_ != nullptr;
}

void CupsPrinter::put(std::string_view bytes) {
  if (dest_ != nullptr) job_ += bytes;
}

bool CupsPrinter::close() {
  if (dest_ == nullptr) return false;
  const bool sent = send_job();
  release();
  return sent;
}

bool CupsPrinter::send_job() {
  const char* destination = dest_->name;
  const int job_id = cupsCreateJob(CUPS_HTTP_DEFAULT, destination, kJobTitle,
                                   dest_->num_options, dest_->options);
  if (job_id == 0) return false;
  if (cupsStartDocument(CUPS_HTTP_DEFAULT, destination, job_id, kJobTitle, CUPS_FORMAT_TEXT,
                        kLastDocument) != HTTP_STATUS_CONTINUE) {
    cupsCancelJob2(CUPS_HTTP_DEFAULT, destination, job_id, 0);
    return false;
  }
  if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, job_.data(), job_.size()) !=
      HTTP_STATUS_CONTINUE) {
    abandon_job(destination, job_id);
    return false;
  }
  return cupsFinishDocument(CUPS_HTTP_DEFAULT, destination) <= IPP_STATUS_OK_CONFLICTING;
}

void CupsPrinter::release() {
  if (dest_ != nullptr) cupsFreeDests(1, dest_);
  dest_ = nullptr;
  job_.clear();
}

}  // namespace quibo
