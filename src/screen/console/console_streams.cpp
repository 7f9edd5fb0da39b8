/*
 * Carries text streams over the PC's file calls. Bytes for a file gather in the stream's own
 * buffer and go out when it fills or the stream closes; a device is written directly. Failures are
 * not returned but recorded in one error code shared by all streams, which StreamResult hands
 * over, so a caller has to ask after the operations it wants to check.
 */
#include "screen/console/console.h"

namespace selfdoc {

void Console::RecordError(uint16_t code) {
  // The first error stays until StreamResult fetches it, so a later failure that follows from it
  // does not hide the cause.
  if (stream_error_ == 0) stream_error_ = code;
}

uint16_t Console::StreamResult() {
  const uint16_t code = stream_error_;
  stream_error_ = 0;
  return code;
}

void Console::StreamBind(Stream& stream, const String& name) {
  stream.Name = name;
  stream.Name.CutTo(Stream::kNameLength);
}

// Opens a bound stream; an empty name stands for standard input or output.
void Console::OpenStream(Stream& stream, bool for_writing) {
  // Opening an open stream closes it first, which writes out what its buffer still holds.
  if (stream.IsOpen) StreamClose(stream);
  FileHandle handle = for_writing ? kStandardOutput : kStandardInput;
  if (!stream.Name.Empty()) {
    const uint16_t error =
        for_writing ? pc_.FileCreate(stream.Name, handle) : pc_.FileOpenRead(stream.Name, handle);
    if (error != 0) {
      // IsOpen is still false here, so later writes record kErrorFileNotOpen instead of using a
      // bad handle.
      RecordError(error);
      return;
    }
  }
  stream.Handle = handle;
  stream.IsOpen = true;
  stream.ForWriting = for_writing;
  stream.IsDevice = pc_.FileIsDevice(handle);
  stream.Buffered = 0;
}

void Console::StreamOpenRead(Stream& stream) {
  OpenStream(stream, false);
}

void Console::StreamCreate(Stream& stream) {
  OpenStream(stream, true);
}

void Console::FlushBuffer(Stream& stream, bool cancelled) {
  if (stream.Buffered == 0) return;
  uint16_t written = 0;
  // The user who cancelled does not wait for the last bytes.
  const uint16_t error =
      cancelled ? pc_.FileWriteAtOnce(stream.Handle, stream.Buffer, stream.Buffered, written)
                : pc_.FileWrite(stream.Handle, stream.Buffer, stream.Buffered, written);
  if (error != 0) {
    RecordError(error);
  } else if (written < stream.Buffered) {
    RecordError(kErrorDiskFull);
  }
  // Emptied after a failure too: the bytes are given up, and WriteBytes, which stores before it
  // checks for a full buffer, has room again.
  stream.Buffered = 0;
}

void Console::StreamClose(Stream& stream) {
  CloseStream(stream, false);
}

void Console::StreamCancel(Stream& stream) {
  CloseStream(stream, true);
}

void Console::CloseStream(Stream& stream, bool cancelled) {
  if (!stream.IsOpen) {
    RecordError(kErrorFileNotOpen);
    return;
  }
  // The buffer has to go out while the handle is still open.
  if (stream.ForWriting) FlushBuffer(stream, cancelled);
  const uint16_t error = cancelled ? pc_.FileCancel(stream.Handle) : pc_.FileClose(stream.Handle);
  if (error != 0) RecordError(error);
  // The stream counts as closed even when the close reported an error, so closing it again only
  // records kErrorFileNotOpen.
  stream.IsOpen = false;
}

void Console::WriteBytes(Stream& stream, const uint8_t* bytes, uint16_t count) {
  if (!stream.IsOpen || !stream.ForWriting) {
    RecordError(kErrorFileNotOpen);
    return;
  }
  if (stream.IsDevice) {
    uint16_t written = 0;
    const uint16_t error = pc_.FileWrite(stream.Handle, bytes, count, written);
    if (error != 0) {
      RecordError(error);
    } else if (written < count) {
      // A short write without an error code means a device fault here, but a full disk in
      // FlushBuffer.
      RecordError(kErrorDeviceFault);
    }
    return;
  }
  for (uint16_t i = 0; i < count; ++i) {
    stream.Buffer[stream.Buffered++] = bytes[i];
    // Flushing as soon as the buffer is full keeps Buffered below 128 between calls: 300 bytes
    // into an empty buffer cause two flushes and leave 44 waiting.
    if (stream.Buffered == Stream::kBufferSize) FlushBuffer(stream, false);
  }
}

void Console::StreamWrite(Stream& stream, uint8_t byte) {
  WriteBytes(stream, &byte, 1);
}

void Console::StreamWrite(Stream& stream, const String& text) {
  WriteBytes(stream, text.Chars, text.Length);
}

void Console::StreamWriteNumber(Stream& stream, uint32_t value, uint8_t width) {
  StreamWrite(stream, NumberToText(value, width));
}

void Console::StreamWriteLine(Stream& stream) {
  const uint8_t line_end[2] = {13, 10};
  WriteBytes(stream, line_end, 2);
}

void Console::StreamWriteLine(Stream& stream, const String& text) {
  String line = text;
  // A length is one byte, at most 255, so 253 characters leave room for the line end. Text and
  // line end then go out in a single write.
  line.CutTo(253);
  line.Append(13);
  line.Append(10);
  StreamWrite(stream, line);
}

}  // namespace selfdoc
