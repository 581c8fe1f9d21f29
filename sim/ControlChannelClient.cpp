/*
 * Carries the line protocol over one CControlChannelIo connection. operator() appends the line
 * end, sends, then reads one reply line. m_sBuffer keeps any bytes received past a line end for
 * the next ReadLine. Failures come back as bracketed marker strings that IsNoReply recognises.
 * Close drops both the connection and the buffered bytes, and Connect calls it first, so a new
 * connection never starts with an old partial reply.
 */
#include "sim/ControlChannelClient.h"

#include "common/SystemError.h"

namespace kv {

bool CControlChannelClient::Connect(const std::string& path, uint32_t* error) {
  Close();
  uint32_t rc = ERROR_CODE_SUCCESS;
  m_pIo = CControlChannelIo::Connect(path, m_iTimeoutMs, &rc);
  if (error) *error = rc;
  return m_pIo != nullptr;
}

std::string CControlChannelClient::operator()(const std::string& line) {
  return Send(line + "\n") ? ReadLine() : "<send failed>";
}

bool CControlChannelClient::Send(const std::string& bytes, bool wait) {
  return m_pIo && m_pIo->Send(bytes, wait);
}

std::string CControlChannelClient::ReadLine() {
  for (;;) {
    size_t eol = m_sBuffer.find('\n');
    if (eol != std::string::npos) {
      std::string reply = m_sBuffer.substr(0, eol);
      m_sBuffer.erase(0, eol + 1);
      return reply;
    }
    if (!m_pIo) return "<closed>";
    // The limit is checked only while no line end is buffered, before the next 4096-byte read. A
    // buffer of exactly MAX_REPLY bytes followed by a chunk holding a line end still yields that
    // line.
    if (m_sBuffer.size() > MAX_REPLY) {
      Close();
      return "<reply too long>";
    }
    char chunk[4096];
    size_t n = 0;
    switch (m_pIo->Receive(chunk, sizeof chunk, m_iTimeoutMs, &n)) {
      case CControlChannelIo::Received::DATA:
        m_sBuffer.append(chunk, n);
        break;
      case CControlChannelIo::Received::TIMEOUT:
        return "<no reply>";
      case CControlChannelIo::Received::CLOSED:
        return "<closed>";
    }
  }
}

void CControlChannelClient::ShutdownWrite() {
  if (m_pIo) m_pIo->ShutdownWrite();
}

void CControlChannelClient::Close() {
  m_pIo.reset();
  m_sBuffer.clear();
}

bool CControlChannelClient::IsErrorReply(std::string_view reply) {
  return reply == "error" || reply.starts_with("error ");
}

bool CControlChannelClient::IsNoReply(std::string_view reply) {
  return reply == "<send failed>" || reply == "<no reply>" || reply == "<closed>" ||
         reply == "<reply too long>";
}

}  // namespace kv
